/*
 * Probes a list entry's address before transfer and derives the media extension from the answer.
 * ProbeEntryAddress picks by source family: most sources get a HEAD address probe that records the
 * resolved address, expected size and extension, Bilibili gets a GET that reads only the size, and
 * other unprobed sources get nothing. Both probes start from ProbeRequestBase and go through
 * RunProbe, which stops each one at the headers.
 */
#include "engine/transfer/address_probe.h"

#include "engine/run/download_run.h"
#include "engine/transfer/probe_request.h"
#include "platform/clock.h"
#include "service/address_escaping.h"
#include "service/request_profile.h"

namespace engine {
namespace {

constexpr char kAddressProbeAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/86.0.4240.75 Safari/537.36";
constexpr char kSizeProbeAgent[] =
    "Mozilla/5.0 (Windows NT 6.3; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/32.0.1700.102 Safari/537.36";
// The address probe sleeps this long afterwards, answered or not.
constexpr qint64 kAfterProbeSleepMs = 1000;

bool IsMediaExtension(const QByteArray& ext) {
  return ext == ".flv" || ext == ".f4v" || ext == ".mp4" || ext == ".m4v";
}

// The extension of an address's path: from its last "." after the last "/", lower case.
QByteArray PathExtension(const QByteArray& address) {
  const qsizetype query = address.indexOf('?');
  const QByteArray path = query < 0 ? address : address.left(query);
  const qsizetype dot = path.lastIndexOf('.');
  if (dot < 0 || dot < path.lastIndexOf('/')) return {};
  return path.mid(dot).toLower();
}

void AddressProbe(DownloadRun& run) {
  platform::HttpRequest request = ProbeRequestBase(run, kAddressProbeAgent);
  request.method = platform::HttpMethod::Head;
  request.version = platform::HttpVersion::Http11;
  request.accept = "*/*";
  request.referer = run.env.settings.probeReferer;
  // Only spaces are escaped, as %20; the rest of the address is sent as it is.
  request.url = QByteArray(run.FAddress).replace(' ', "%20");
  const ProbeAnswer answer = RunProbe(run, request, kAddressProbeTicks);
  // When no headers came (timeout or pause), the run's fields keep their earlier values.
  if (answer.answered) {
    run.FResolvedUrl = answer.finalUrl;
    run.FExpectedSize = answer.length;
    run.FExt =
        ExtensionFromAnswer(answer.location, answer.headerText, answer.status, run.task.Ext.get());
  }
  platform::AppClock().SleepMs(kAfterProbeSleepMs);
}

void SizeByGetProbe(DownloadRun& run) {
  // An address that cannot be normalised is not probed, and the expected size stays as it was.
  const std::optional<QByteArray> normalised = service::NormaliseAddress(run.FAddress);
  if (!normalised) return;
  platform::HttpRequest request = ProbeRequestBase(run, kSizeProbeAgent);
  request.referer = run.FReferer;
  request.url = *normalised;
  const ProbeAnswer answer = RunProbe(run, request, kAddressProbeTicks);
  if (answer.answered) run.FExpectedSize = answer.length;
}

}  // namespace

// A media extension in the redirect location comes first but leaves `trusted` false; a video
// content type sets it. Examples: location ".../a.flv" with status 403 gives storedExt;
// "video/mp4" with status 403 still gives ".mp4"; "application/octet-stream" gives empty with
// status 200 and storedExt with any status outside the accepted set.
QByteArray ExtensionFromAnswer(const QByteArray& location, const QByteArray& headerText, int status,
                               const QByteArray& storedExt) {
  const QByteArray fromLocation = PathExtension(location);
  QByteArray ext;
  bool trusted = true;  // named by the content type
  if (IsMediaExtension(fromLocation)) {
    ext = fromLocation;
    trusted = false;
  } else if (headerText.contains("video/mp4")) {
    ext = ".mp4";
  } else if (headerText.contains("video/f4v")) {
    ext = ".f4v";
  } else if (headerText.contains("video/m4v")) {
    ext = ".m4v";
  } else if (headerText.contains("video/flv")) {
    ext = ".flv";
  } else {
    // A plain byte stream names nothing, and the address's own extension was not a media one.
    ext = headerText.contains("octet-stream") ? QByteArray() : QByteArray(".flv");
    trusted = false;
  }
  if (!trusted && !service::IsAcceptedStatus(status)) ext = storedExt;
  return ext;
}

void ProbeEntryAddress(DownloadRun& run) {
  // Sources outside the unprobed set get the address probe unless the address is on the service
  // host; of the unprobed ones only Bilibili is probed, and only for its size.
  if (!IsUnprobedSource(run.family, run.task.StreamKind.get())) {
    if (!run.IsOnServiceHost(run.FAddress)) AddressProbe(run);
  } else if (run.family == SourceFamily::Bilibili) {
    SizeByGetProbe(run);
  }
}

}  // namespace engine
