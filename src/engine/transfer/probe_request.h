#pragma once

#include <QByteArray>

#include "platform/http/http_request.h"

namespace engine {

class DownloadRun;

// What a short probe learnt; `answered` is false when it failed, timed out or was paused.
struct ProbeAnswer {
  bool answered = false;
  int status = 0;
  qint64 length = -1;
  QByteArray headerText;
  QByteArray location;  // the last redirect followed; empty when there was none
  QByteArray finalUrl;  // the address that gave the answer
};

inline constexpr int kResumeProbeTicks = 10;
inline constexpr int kShortProbeTicks = 6;
// The address probe has no limit of its own; this one only keeps a silent server from holding the
// worker for ever (the stall watchdog's minute).
inline constexpr int kAddressProbeTicks = 120;

// Runs a probe under the probe timer: 500 ms ticks, abandoned with status 405 after `ticks`, ended
// by a pause. A GET probe ends when its body begins; only the answer's head is wanted.
ProbeAnswer RunProbe(DownloadRun& run, const platform::HttpRequest& request, qint64 ticks);

// The request every probe starts from: the task's agent (else `defaultAgent`), cookie and the
// current proxy values.
platform::HttpRequest ProbeRequestBase(const DownloadRun& run, const QByteArray& defaultAgent);

// The announced length of an address (status 200 or 206, more than 1,000 bytes), else -1.
qint64 SizeProbe(DownloadRun& run, const QByteArray& address);

}  // namespace engine
