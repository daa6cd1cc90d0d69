// XUNLEI: the renewal answer names the server and the values its keys are computed from, in the
// site's loose JSON: {param1:…,param2:…} and {ip:"…",port:…,path:"…"}. One answer serves many
// segments, so it is kept.
#include <QHash>
#include <QMutex>

#include "engine/pages/text_extract.h"
#include "engine/resolvers/resolver_steps.h"
#include "engine/resolvers/site_resolvers.h"
#include "engine/resolvers/site_tokens.h"
#include "platform/locale_codepage.h"

namespace engine::resolvers {
namespace {

constexpr int kTries = 7;
constexpr int kUsesPerAnswer = 100;
constexpr int kCopies = 3;
constexpr qint64 kProbeEnd = 500000;
constexpr qint64 kSmallestChunk = 10000;
constexpr qint64 kSettleMs = 1000;

struct KeptAnswer {
  QByteArray text;
  int uses = 0;
};

// The answer of a renewal address, fetched again after it served its uses.
QByteArray AnswerFor(ResolverWorker& w, const QByteArray& renewal) {
  static QMutex mutex;
  static QHash<QByteArray, KeptAnswer> kept;
  {
    QMutexLocker lock(&mutex);
    auto found = kept.find(renewal);
    if (found != kept.end() && found->uses < kUsesPerAnswer) {
      ++found->uses;
      return found->text;
    }
  }
  QByteArray answer;
  if (!FetchWithTries(w, renewal, kTries, &answer)) return {};
  // Only an answer that names a server is worth using again.
  if (FirstBetween(answer, "ip:\"", "\",").isEmpty()) return answer;
  QMutexLocker lock(&mutex);
  kept.insert(renewal, KeptAnswer{answer, 1});
  return answer;
}

void LogValue(ResolverWorker& w, const char* name, const QByteArray& value) {
  w.log(QString::fromUtf8(name) + platform::FromAnsi(value), 3);
}

}  // namespace

void ResolveXunlei(ResolverWorker& w) {
  const QByteArray renewal = w.task.RenewUrl.get().trimmed();
  const QByteArray secret = platform::ToAnsi(w.siteKeys.xunleiKey);
  if (renewal.isEmpty() || secret.isEmpty()) return;
  const QByteArray answer = AnswerFor(w, renewal);
  const QByteArray ip = FirstBetween(answer, "ip:\"", "\",");
  const QByteArray path = FirstBetween(answer, "path:\"", "\"}");
  const QByteArray param1 = FirstBetween(answer, "{param1:", ",");
  const QByteArray param2 = FirstBetween(answer, "param2:", "}");
  LogValue(w, "ip=", ip);
  LogValue(w, "port=", FirstBetween(answer, "\",port:", ",path"));
  LogValue(w, "path=", path);
  LogValue(w, "param1=", param1);
  LogValue(w, "param2=", param2);
  if (ip.isEmpty() || path.isEmpty()) return;
  const XunleiKeys keys = XunleiKeysFor(path, param1, param2, secret);
  LogValue(w, "filename=", path.mid(path.lastIndexOf('/') + 1));
  LogValue(w, "key=", keys.key);
  LogValue(w, "keya=", keys.keya);
  LogValue(w, "keyb=", keys.keyb);
  const QByteArray address = "http://" + ip + path + "?key=" + keys.key + "&key1=" + param2 +
                             "&keya=" + keys.keya + "&keyb=" + keys.keyb;
  LogValue(w, "最终地址=", address);
  const qint64 rangeEnd = w.task.ChunkSize > kSmallestChunk ? w.task.ChunkSize : kProbeEnd;
  LogValue(w, "range_start=", "0");
  LogValue(w, "range_end=", QByteArray::number(rangeEnd));
  const qint64 total = w.rangeTotal(address, rangeEnd);
  LogValue(w, "xunlei_totle=", QByteArray::number(total));
  if (total > 0) w.contentRangeTotal = total;
  w.sleep(kSettleMs);
  FillAddresses(w, {address}, kCopies);
}

}  // namespace engine::resolvers
