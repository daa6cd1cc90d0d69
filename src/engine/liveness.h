#pragma once

namespace engine {

class DownloadRun;

// Whether the current address answers before it is transferred: the worker's own probe first,
// then the system's internet access twice (status only, then status and length).
bool AddressIsAlive(DownloadRun& run);

}  // namespace engine
