/*
 * Runs the short HTTP probes of a download run. ProbeRequestBase sets the user agent, cookies and
 * proxy that every probe shares; RunProbe performs a request, records the response head and aborts
 * as the body begins, so only headers are read. Its tick hook ends the probe on a pause request,
 * marking the run stopped, or when the tick budget is spent, setting status 405 on the run.
 */
#include "engine/transfer/probe_request.h"

#include "engine/run/download_run.h"
#include "engine/transfer/interval_ticker.h"
#include "platform/http/http_client.h"
#include "service/address_escaping.h"
#include "service/proxy_settings.h"
#include "service/request_profile.h"

namespace engine {
namespace {

constexpr qint64 kProbeTickMs = 500;

}  // namespace

platform::HttpRequest ProbeRequestBase(const DownloadRun& run, const QByteArray& defaultAgent) {
  platform::HttpRequest request;
  // A user agent of only spaces counts as none, and the caller's default is sent.
  request.userAgent = run.FUserAgent.trimmed().isEmpty() ? defaultAgent : run.FUserAgent;
  run.AttachCookies(request);
  request.proxy = service::ProxyForRequest(service::CurrentProxySettings(),
                                           service::ProxyConnectionValue::Include);
  return request;
}

ProbeAnswer RunProbe(DownloadRun& run, const platform::HttpRequest& request, qint64 ticks) {
  platform::HttpClient http;
  IntervalTicker timer(kProbeTickMs);
  ProbeAnswer answer;
  platform::HttpEvents events;
  // `answered` is set only here, so a request that never got headers reports no answer.
  events.headersEnd = [&](const platform::ResponseHead& head) {
    answer.answered = true;
    answer.status = head.status();
    answer.length = head.contentLength();
    answer.headerText = head.Text();
  };
  events.bodyBegins = [&](int) { http.Abort(); };
  events.tick = [&] {
    const qint64 due = timer.DueTicks();
    // With no tick due the hook does nothing, so both checks run at most once per 500 ms however
    // often the hook fires.
    if (due == 0) return;
    if (run.task.PauseRequest != tasks::kFlagClear) {
      run.FStop = true;
      run.task.Stopping = tasks::kFlagSet;
      // Clearing `answered` discards headers already read, so a probe cut short reads as no
      // answer.
      answer.answered = false;
      http.Abort();
    } else if ((ticks -= due) < 0) {
      run.FStatusCode = 405;
      // FStatusCode is always set on timeout; RecordStatusCode is skipped for a stopped run or one
      // with FNotMedia or FAwaitingBody set.
      if (!run.Stopped() && !run.FNotMedia && !run.FAwaitingBody) run.RecordStatusCode();
      answer.answered = false;
      http.Abort();
    }
  };
  const platform::HttpResult result = http.Perform(request, nullptr, events);
  answer.location = result.location;
  answer.finalUrl = result.finalUrl;
  return answer;
}

qint64 SizeProbe(DownloadRun& run, const QByteArray& address) {
  const std::optional<QByteArray> normalised = service::NormaliseAddress(address);
  // A blank address or one that cannot be normalised gives -1 without any request.
  if (address.trimmed().isEmpty() || !normalised) return -1;
  platform::HttpRequest request = ProbeRequestBase(run, service::kStandardUserAgent);
  request.method = platform::HttpMethod::Head;
  request.url = *normalised;
  request.noCache = true;
  request.accept = "*/*";
  const ProbeAnswer answer = RunProbe(run, request, kShortProbeTicks);
  // -1 also covers no answer, a status outside the accepted set, and a length of 1,000 bytes or
  // less.
  return answer.answered && service::IsAcceptedStatus(answer.status) && answer.length > 1000
             ? answer.length
             : -1;
}

}  // namespace engine
