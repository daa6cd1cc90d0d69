// QIYI: the site's dispatch answer names the address and a value "z" that asks for the next
// backup address when that one does not answer.
#include "engine/pages/text_extract.h"
#include "engine/resolvers/resolver_steps.h"
#include "engine/resolvers/site_resolvers.h"
#include "platform/locale_codepage.h"

namespace engine::resolvers {
namespace {

constexpr char kFmsPath[] = "/videos/fms/";
constexpr int kFmsTries = 4;
constexpr int kRetryTries = 3;
constexpr int kBackupRounds = 21;
constexpr int kCopies = 10;

// The streaming server's form of a file address: its host, then the server's path to the file.
QByteArray FmsAddress(const QByteArray& address) {
  const qsizetype hostFrom = address.indexOf("://") < 0 ? 0 : address.indexOf("://") + 3;
  const qsizetype slash = address.indexOf('/', hostFrom);
  if (slash < 0) return address;
  const qsizetype fms = address.indexOf("/fms/", slash);
  const QByteArray file = fms < 0 ? address.mid(slash + 1) : address.mid(fms + 5);
  return "rtmpe://" + address.mid(hostFrom, slash - hostFrom) + "/flvwww/mp4:fms/" + file;
}

// Refetches the dispatch with the last "z" until a backup address answers; empty when none did.
QByteArray TestBackups(ResolverWorker& w, const QByteArray& renewal, QByteArray z) {
  const QByteArray referer = platform::ToAnsi(w.task.Referer.get());
  for (int round = 0; round < kBackupRounds; ++round) {
    QByteArray answer;
    if (!w.fetch(renewal + "?z=" + z + "&retry=1", &answer, referer, w.userAgent,
                 PageVariant::General)) continue;
    const QByteArray candidate = BetweenTaskMarkers(w, answer);
    if (!JsonString(answer, "z").isEmpty()) z = JsonString(answer, "z");
    if (candidate.isEmpty()) continue;
    w.log("正在测试备用地址:" + platform::FromAnsi(candidate), 3);
    if (w.alive(Liveness::WorkerHead, candidate)) {
      w.log("得到可用地址:" + platform::FromAnsi(candidate), 3);
      return candidate;
    }
    w.log(QStringLiteral("测试备用地址失败,切换下一个地址"), 3);
  }
  return {};
}

}  // namespace

void ResolveQiyi(ResolverWorker& w) {
  const QByteArray renewal = w.task.RenewUrl.get().trimmed();
  if (renewal.isEmpty()) return;
  const bool fms = renewal.contains(kFmsPath);
  QByteArray answer;
  if (!FetchWithTries(w, renewal + (fms ? "?v=" : "?retry=1"), fms ? kFmsTries : kRetryTries,
                      &answer) ||
      answer.trimmed().isEmpty()) {
    answer.clear();
    if (!FetchWithTries(w, w.serviceRenewal(), kUsualTries, &answer)) return;
  }
  QByteArray address = BetweenTaskMarkers(w, answer);
  if (address.isEmpty()) return;
  if (!w.alive(Liveness::WorkerHead, address)) {
    w.log("进入地址测试,C接口:" + platform::FromAnsi(address), 3);
    // With no backup that answers, the site's first address is still the best there is.
    const QByteArray backup = TestBackups(w, renewal, JsonString(answer, "z"));
    if (!backup.isEmpty()) address = backup;
  }
  if (fms) address = FmsAddress(address);
  w.log(w.label + "最终地址:" + platform::FromAnsi(address), 3);
  InsertAtFront(w, address, kCopies);
  w.task.CurrentUrl.set(platform::FromAnsi(address));
  w.task.LastUrl.set(platform::FromAnsi(address));
}

}  // namespace engine::resolvers
