#pragma once

#include <QByteArray>

namespace engine {

class DownloadRun;

// The probes of an address: the worker's own HEAD, and the system's internet access reading the
// status only, or the status and the length.
enum class Liveness { WorkerHead = 1, SystemStatus = 2, SystemLength = 3 };
bool IsAlive(DownloadRun& run, Liveness probe, const QByteArray& address);

// Whether the current address answers before it is transferred: the worker's own probe first,
// then the system's internet access twice (status only, then status and length).
bool AddressIsAlive(DownloadRun& run);

}  // namespace engine
