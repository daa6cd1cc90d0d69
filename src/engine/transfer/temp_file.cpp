// The temporary file at the start of an attempt: keep it when its head is media (resumed when the
// server honours ranges), else start it again from empty.

#include <QFile>
#include <QFileInfo>

#include "engine/run/download_run.h"
#include "engine/transfer/container_magic.h"
#include "engine/transfer/probe_request.h"
#include "platform/clock.h"
#include "platform/locale_codepage.h"
#include "service/address_escaping.h"
#include "service/request_profile.h"

namespace engine {
namespace {

constexpr qint64 kReopenWaitMs = 3000;
constexpr platform::HttpRange kProbeRange{100, 200};
constexpr qint64 kProbeRangeLength = 101;

// Empties a file that is there; one that is not stays away (the transfer creates it).
void CreateEmpty(const QString& path) { QFile::resize(path, 0); }

// Keeps a file whose head may be resumed and empties any other; nothing when it cannot be read.
std::optional<bool> KeepIfResumable(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const qint64 size = file.size();
  const QByteArray head = file.read(kHeadLength);
  if (head.isEmpty() && size > 0) return std::nullopt;
  file.close();
  if (IsResumableHead(head, size)) return true;
  CreateEmpty(path);
  return false;
}

}  // namespace

QByteArray DownloadRun::EffectiveNoResume() const {
  const QByteArray own = platform::ToAnsi(task.NoResume.get()).trimmed();
  return own.isEmpty() ? FNoResume.trimmed() : own;
}

void DownloadRun::PrepareTempFile(const QByteArray& address, const QString& tempPath, bool existed) {
  // Every change happens in place: the attempt's lock is on this file.
  if (existed && EffectiveNoResume() != "1") {
    // Media bytes stay even when this address will not continue them: the transfer drops them
    // only once the server sends the file from its start, so a dead address costs nothing.
    DecideResumable(address);
    if (!KeepIfResumable(tempPath)) {
      platform::AppClock().SleepMs(kReopenWaitMs);
      if (!KeepIfResumable(tempPath)) CreateEmpty(tempPath);
    }
    return;
  }
  CreateEmpty(tempPath);
}

void DownloadRun::DecideResumable(const QByteArray& address) {
  const std::optional<QByteArray> normalised = service::NormaliseAddress(address);
  auto probe = [&](platform::HttpMethod method, const QByteArray& url, platform::HttpRange range,
                   const QByteArray& referer) {
    platform::HttpRequest request = ProbeRequestBase(*this, service::kStandardUserAgent);
    request.method = method;
    request.url = url;
    request.range = range;
    request.referer = referer;
    if (method == platform::HttpMethod::Get) request.accept = "*/*";
    return request;
  };
  FResumable = false;
  if (family == SourceFamily::Netease) {
    if (!normalised) return;
    platform::HttpRequest request =
        probe(platform::HttpMethod::Get, *normalised, kProbeRange, FReferer);
    request.noCache = true;
    const ProbeAnswer answer = RunProbe(*this, request, kResumeProbeTicks);
    FResumable = answer.headerText.indexOf("206 Partial Content") > 0 ||
                 task.PauseRequest != tasks::kFlagClear;
    return;
  }
  if (IsTrustedRangeSource(family, task.StreamKind.get())) {
    FResumable = true;
    return;
  }
  if (normalised) {
    const ProbeAnswer g =
        RunProbe(*this, probe(platform::HttpMethod::Get, *normalised, kProbeRange, FReferer),
                 kResumeProbeTicks);
    FResumable = g.answered && service::IsAcceptedStatus(g.status) &&
                 (g.length == kProbeRangeLength || FProbeLength == kProbeRangeLength);
  }
  if (FResumable) return;
  QByteArray spaced = address;
  spaced.replace(' ', "%20");
  const ProbeAnswer h = RunProbe(
      *this,
      probe(platform::HttpMethod::Head, spaced, {100, -1}, platform::ToAnsi(env.settings.site.S)),
      kResumeProbeTicks);
  if (h.answered) FProbeLength = h.length;
  FResumable =
      (h.answered && service::IsAcceptedStatus(h.status) && h.length + 100 == FExpectedSize) ||
      task.PauseRequest != tasks::kFlagClear;
}

}  // namespace engine
