/*
 * Decides whether an address answers, with three probes. The worker's HEAD goes through RunProbe
 * and needs an accepted status and more than 1,000 bytes; the two system probes go through
 * SystemInternetHead with a tick-counting timer and accept status 200 or 302, the second also
 * needing a length over 1,000,000 or a negative one. AddressIsAlive tries them in that order and
 * stops at the first yes.
 */
#include "engine/transfer/liveness.h"

#include "engine/run/download_run.h"
#include "engine/transfer/interval_ticker.h"
#include "engine/transfer/probe_request.h"
#include "engine/transfer/system_internet.h"
#include "service/address_escaping.h"
#include "service/request_profile.h"

namespace engine {
namespace {

constexpr qint64 kRangedChunkFloor = 10000;
constexpr qint64 kShortestMedia = 1000;
constexpr qint64 kShortestUnrangedMedia = 1000000;
constexpr qint64 kSystemProbeTickMs = 500;
constexpr char kSystemAgent[] = "InetURL:/1.0";
constexpr char kFallbackAgent[] = "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:26.0) Gecko/20100101";

bool WorkerProbeAlive(DownloadRun& run, const QByteArray& normalised) {
  platform::HttpRequest request = ProbeRequestBase(run, service::kStandardUserAgent);
  request.method = platform::HttpMethod::Head;
  request.url = normalised;
  request.noCache = true;
  request.accept = "*/*";
  request.referer = run.FReferer;
  // Only chunk sizes above 10,000 send a Range from 0 to the chunk size.
  if (run.task.ChunkSize > kRangedChunkFloor)
    request.range = platform::HttpRange{0, run.task.ChunkSize};
  const ProbeAnswer answer = RunProbe(run, request, kShortProbeTicks);
  return answer.answered && service::IsAcceptedStatus(answer.status) &&
         answer.length > kShortestMedia;
}

// The system's requests carry no limit of their own here; the probe timer's ticks bound them and
// a pause ends them.
std::optional<SystemAnswer> AskSystem(DownloadRun& run, const QByteArray& address,
                                      const QByteArray& agent) {
  // The timer ticks every 500 ms; the hook returns false once the tick count falls below zero or
  // the run is stopped, which ends the request.
  IntervalTicker timer(kSystemProbeTickMs);
  qint64 ticks = kShortProbeTicks;
  return SystemInternetHead(address, agent, [&] {
    ticks -= timer.DueTicks();
    return ticks >= 0 && !run.Stopped();
  });
}

bool SystemSaysFound(int status) { return status == 200 || status == 302; }

}  // namespace

bool IsAlive(DownloadRun& run, Liveness probe, const QByteArray& address) {
  const std::optional<QByteArray> normalised = service::NormaliseAddress(address);
  // An address that cannot be normalised is never alive, whichever probe is asked.
  if (!normalised) return false;
  if (probe == Liveness::WorkerHead) return WorkerProbeAlive(run, *normalised);
  // The system probes take RTMP addresses as alive without any request.
  if (normalised->contains("rtmp://") || normalised->contains("rtmpe://")) return true;
  const QByteArray web = normalised->contains("http://") || normalised->contains("https://")
                             ? *normalised
                             : "http://" + *normalised;
  if (probe == Liveness::SystemStatus) {
    const std::optional<SystemAnswer> plain = AskSystem(run, web, kSystemAgent);
    return plain && SystemSaysFound(plain->status);
  }
  // The length probe sends the run's own user agent when it has a non-blank one; the status probe
  // always sends the fixed system agent.
  const QByteArray agent = run.FUserAgent.trimmed().isEmpty() ? kFallbackAgent : run.FUserAgent;
  const std::optional<SystemAnswer> measured = AskSystem(run, web, agent);
  return measured && SystemSaysFound(measured->status) &&
         (measured->length > kShortestUnrangedMedia || measured->length < 0);
}

// Each later probe runs only when the earlier ones said no, so an address that never answers goes
// through all three.
bool AddressIsAlive(DownloadRun& run) {
  return IsAlive(run, Liveness::WorkerHead, run.FAddress) ||
         IsAlive(run, Liveness::SystemStatus, run.FAddress) ||
         IsAlive(run, Liveness::SystemLength, run.FAddress);
}

}  // namespace engine
