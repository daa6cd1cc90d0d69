#pragma once

namespace engine {

class DownloadRun;

// Puts the key the parsing service hands out into every address of the task after a failed
// attempt; false when the key page did not answer.
bool RepairPptvKey(DownloadRun& run);

}  // namespace engine
