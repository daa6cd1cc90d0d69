// SOHU and SOHUHD: the renewal answer is the site's dispatch data; its allot host turns a clip
// address into the address of a file server.
//
// Dispatch data: "clipsURL":[...] (the segments' clip addresses, "null" for none), "su":[...]
// (the segments' new file names), "allot" and "reserveIp" (the dispatch hosts, with port).
// The allot host is asked up to seven times, from the third failure on the reserve host instead.
// A clip under "/stream/" asks the allot host "/?prot=2&type=1&0.113175" for a host prefix (the
// answer's first "|" field) of a streaming server. Any other clip asks the allot host
// "/?prot=9&prod=flash&pt=1&file=" + clip path + "&new=" + new name; the answer's first field is
// the file server's address prefix, its fourth the key: prefix + new name + "?key=" + key.
#include "engine/pages/text_extract.h"
#include "engine/resolvers/resolver_steps.h"
#include "engine/resolvers/site_resolvers.h"
#include "platform/locale_codepage.h"

namespace engine::resolvers {
namespace {

constexpr int kAllotTries = 7;
constexpr int kFailuresBeforeReserve = 3;
constexpr int kCopies = 3;
constexpr int kCopiesAfterFailedCheck = 10;

struct Dispatch {
  QByteArray clip;     // the segment's clip address
  QByteArray newName;  // the segment's new file name
  QByteArray allot;
  QByteArray reserve;
};

QByteArray NthJsonString(const QByteArray& text, const QByteArray& key, int index) {
  QByteArray item = NthItem(JsonArray(text, key), ",", index).trimmed();
  if (item.startsWith('"') && item.endsWith('"') && item.size() >= 2) item = item.mid(1, item.size() - 2);
  return item == "null" ? QByteArray() : item.replace("\\/", "/");
}

QByteArray PathOf(const QByteArray& address) {
  const qsizetype hostFrom = address.indexOf("://") < 0 ? 0 : address.indexOf("://") + 3;
  const qsizetype slash = address.indexOf('/', hostFrom);
  return slash < 0 ? QByteArray("/") : address.mid(slash);
}

// Asks the allot host, and from the third failure on the reserve host; the answer's "|" fields.
QList<QByteArray> AskAllot(ResolverWorker& w, const Dispatch& d, const QByteArray& query) {
  for (int attempt = 0; attempt < kAllotTries; ++attempt) {
    const bool reserve = attempt >= kFailuresBeforeReserve && !d.reserve.isEmpty();
    const QByteArray host = reserve ? d.reserve : d.allot;
    if (attempt == kFailuresBeforeReserve && reserve) {
      w.log(QStringLiteral("切换到reserveIp"), 3);
      w.log("切换到reserveIp:" + platform::FromAnsi(host), 3);
    }
    QByteArray answer;
    if (!w.fetch("http://" + host + query, &answer, {}, w.userAgent, PageVariant::General)) continue;
    w.log("得到中间值:" + platform::FromAnsi(answer.trimmed()), 3);
    const QList<QByteArray> fields = answer.trimmed().split('|');
    if (!fields.value(0).isEmpty()) return fields;
  }
  return {};
}

void ResolveStream(ResolverWorker& w, const Dispatch& d) {
  w.log("allot接口地址:" + platform::FromAnsi(d.allot), 3);
  w.log("reserveIp接口地址:" + platform::FromAnsi(d.reserve), 3);
  const QList<QByteArray> fields = AskAllot(w, d, "/?prot=2&type=1&0.113175");
  if (fields.isEmpty()) return;
  const QByteArray type = d.clip.endsWith(".mp4") ? "mp4" : "flv";
  const QByteArray path = PathOf(d.clip).mid(qstrlen("/stream"));
  const QByteArray address = fields.first() + ":80/vod/" + type + path;
  w.log("开始下载" + platform::FromAnsi(address), 3);
  w.playPath = type + path;
  FillAddresses(w, {address}, kCopies);
}

QByteArray FileServerAddress(ResolverWorker& w, const Dispatch& d, const QByteArray& extra) {
  const QByteArray query =
      "/?prot=9&prod=flash&pt=1&file=" + PathOf(d.clip) + "&new=" + d.newName + extra;
  w.log("C接口地址:" + platform::FromAnsi("http://" + d.allot + query), 3);
  const QList<QByteArray> fields = AskAllot(w, d, query);
  if (fields.size() < 4 || fields[3].isEmpty()) return {};
  w.log("得到中间值#:" + platform::FromAnsi(fields[3]), 3);
  QByteArray prefix = fields.first();
  while (prefix.endsWith('/')) prefix.chop(1);
  const QByteArray address = prefix + d.newName + "?key=" + fields[3];
  w.log("请求的核心地址:" + platform::FromAnsi(address), 3);
  return address;
}

void ResolveFile(ResolverWorker& w, const Dispatch& d) {
  w.log("新的U地址" + platform::FromAnsi(d.clip), 3);
  QByteArray address = FileServerAddress(w, d, {});
  if (address.isEmpty()) return;
  int copies = kCopies;
  if (!w.alive(Liveness::SystemStatus, address)) {
    w.log(QStringLiteral("地址校验失败,重新获取新地址idc=623"), 3);
    const QByteArray again = FileServerAddress(w, d, "&idc=623");
    if (!again.isEmpty()) address = again;
    copies = kCopiesAfterFailedCheck;
  }
  w.log("替换后的U地址" + platform::FromAnsi(address), 3);
  w.log("开始下载" + platform::FromAnsi(address), 3);
  FillAddresses(w, {address}, copies);
}

}  // namespace

void ResolveSohu(ResolverWorker& w) {
  const QByteArray keyParam = w.task.KeyParam.get();
  w.log("KeyParam:" + platform::FromAnsi(keyParam), 3);
  const QByteArray total = ValueAfter(keyParam, "&xfsize=");
  bool number = false;
  const qint64 size = total.toLongLong(&number);
  w.segmentedTotal = number ? size : -1;

  QByteArray answer;
  Dispatch d;
  const int index = static_cast<int>(qMax<qint64>(0, qint64(w.task.SegmentNo) - 1));
  if (FetchWithTries(w, w.task.RenewUrl.get().trimmed(), kUsualTries, &answer)) {
    d.clip = NthJsonString(answer, "clipsURL", index);
    d.newName = NthJsonString(answer, "su", index);
    d.allot = JsonString(answer, "allot");
    d.reserve = JsonString(answer, "reserveIp");
  }
  if (d.clip.isEmpty() || d.allot.isEmpty()) {
    w.log(QStringLiteral("error:sohu#1001"), 1);
    return;
  }
  const tasks::AddressLines before = w.addresses;
  if (d.clip.contains("/stream/"))
    ResolveStream(w, d);
  else if (!d.newName.isEmpty())
    ResolveFile(w, d);
  if (w.addresses == before) return;
  w.task.CheckAgent.set("1");
  w.task.SourceKey.set("SOHUHD");
}

}  // namespace engine::resolvers
