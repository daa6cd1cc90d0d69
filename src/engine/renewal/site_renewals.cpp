/*
 * Renews the run's current address before use, depending on its source family. The Qq family gets
 * a freshly fetched key spliced into its vkey parameter. Youku and Letv addresses off the service
 * host are probed with HEAD, and one that fails the probe is replaced by the service's signed
 * renewal request. Every replacement goes through UseOnly.
 */
#include "engine/renewal/site_renewals.h"

#include <optional>

#include "engine/renewal/service_renewal.h"
#include "engine/run/download_run.h"
#include "engine/transfer/probe_request.h"
#include "platform/locale_codepage.h"
#include "service/address_escaping.h"
#include "service/fetch.h"
#include "service/request_profile.h"

namespace engine {
namespace {

constexpr int kKeyFetchTries = 4;
// UseOnly fills the whole list with this many copies of a single address.
constexpr int kRenewedCopies = 11;
constexpr qint64 kLongestMarkedRedirect = 5000000;
constexpr char kHeadProbeAgent[] = "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:26.0) Gecko/20100101";

QByteArray ServiceRenewal(const DownloadRun& run) {
  return ServiceRenewalRequest(run.task.RenewBase.get(), run.env.settings.salt);
}

void UseOnly(DownloadRun& run, const QByteArray& address) {
  run.FAddresses.set(tasks::AddressLines(kRenewedCopies, address));
  run.FAddress = address;
  run.FResolvedUrl.clear();
}

// The text between "<key>" and "</key>" of a page fetched with a few tries; empty when none.
QByteArray FetchKey(DownloadRun& run, const QByteArray& address) {
  // A failed fetch uses up another try, but a page that answers without both markers ends the
  // search at once with nothing.
  for (int i = 0; i < kKeyFetchTries && !run.Stopped(); ++i) {
    QString page;
    if (!service::FetchText(platform::FromAnsi(address), &page, run.FUserAgent, {},
                            [&run] { return run.Stopped(); }))
      continue;
    const QByteArray text = platform::ToAnsi(page);
    const qsizetype open = text.indexOf("<key>");
    const qsizetype close = open < 0 ? -1 : text.indexOf("</key>", open);
    if (close < 0) return {};
    // 5 is the length of "<key>".
    return text.mid(open + 5, close - open - 5).trimmed();
  }
  return {};
}

void RenewQqKey(DownloadRun& run) {
  run.FRenewUrl = QByteArray::fromBase64(run.task.RenewUrl.get().trimmed());
  if (run.FRenewUrl.trimmed().isEmpty()) return;
  QByteArray key = FetchKey(run, run.FRenewUrl);
  // The service's renewal is asked only when the task's own renewal address gave no key and the
  // run has not been stopped.
  if (key.isEmpty() && !run.Stopped()) key = FetchKey(run, ServiceRenewal(run));
  if (key.isEmpty()) return;  // without a fresh key the address list stays as it is
  QByteArray renewed = run.FAddress;
  const qsizetype at = renewed.indexOf("&vkey=");
  if (at >= 0) {
    // 6 skips "&vkey="; the old key runs to the next '&' or to the end, and every occurrence of it
    // in the address is replaced.
    const qsizetype from = at + 6;
    const qsizetype end = renewed.indexOf('&', from);
    const QByteArray oldKey = renewed.mid(from, end < 0 ? -1 : end - from);
    if (!oldKey.isEmpty()) renewed.replace(oldKey, key);
  }
  UseOnly(run, renewed);
}

std::optional<ProbeAnswer> HeadProbe(DownloadRun& run, const QByteArray& address) {
  const std::optional<QByteArray> normalised = service::NormaliseAddress(address);
  if (!normalised) return std::nullopt;
  platform::HttpRequest request = ProbeRequestBase(run, kHeadProbeAgent);
  request.method = platform::HttpMethod::Head;
  request.referer = run.FReferer;
  request.url = *normalised;
  const ProbeAnswer answer = RunProbe(run, request, kShortProbeTicks);
  if (!answer.answered) return std::nullopt;
  return answer;
}

bool PassesCheck(DownloadRun& run) {
  const QByteArray marker = QByteArray::fromBase64(run.task.HitParam.get().trimmed());
  const std::optional<ProbeAnswer> answer = HeadProbe(run, run.FAddress);
  if (!answer || !service::IsAcceptedStatus(answer->status)) return false;
  const bool marked = !marker.isEmpty() && answer->location.contains(marker);
  // Fails on a rejected status, and also when the Location header contains the marker and the
  // answered length is at most 5000000; a marked answer with a larger length still passes.
  return !(marked && answer->length <= kLongestMarkedRedirect);
}

}  // namespace

bool HasExpired(DownloadRun& run, const QByteArray& address) {
  const std::optional<ProbeAnswer> answer = HeadProbe(run, address);
  // No answer at all, including an address that cannot be normalised, counts as expired, just as a
  // 404 does.
  return !answer || answer->status == 404;
}

void RenewForSite(DownloadRun& run) {
  switch (run.family) {
    case SourceFamily::Qq:
      RenewQqKey(run);
      break;
    case SourceFamily::Youku:
      // Addresses already on the service host are left as they are.
      if (!run.IsOnServiceHost(run.FAddress) && HasExpired(run, run.FAddress)) UseOnly(run, ServiceRenewal(run));
      break;
    case SourceFamily::Letv:
      if (!run.IsOnServiceHost(run.FAddress) && !PassesCheck(run))
        UseOnly(run, ServiceRenewal(run));
      break;
    default:
      break;
  }
}

}  // namespace engine
