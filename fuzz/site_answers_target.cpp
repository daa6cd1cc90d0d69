// The per-site resolvers on any site answer. The input's first line names the site (source name
// or key), its second is the renewal address, and the rest answers every request a resolver makes.
#include <QDir>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "engine/resolvers/resolve_address.h"
#include "fuzz_locale.h"

// Feeds each input once to ResolveAddress, with task fields that are either fixed or derived from
// the input. Every network, liveness, expiry, size, log and sleep hook of the worker is replaced
// by a pure function.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PinCodePage();
  static QTemporaryDir album;
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QList<QByteArray> parts = input.split('\n');
  const QByteArray site = parts.value(0);
  const QByteArray renewal = parts.value(1);
  const QByteArray answer = input.mid(site.size() + renewal.size() + 2);

  tasks::Rmusic task;
  task.SourceName.set(QString::fromUtf8(site));
  task.SourceKey.set(site);
  task.RenewUrl.set(renewal);
  task.StartMark.set(QByteArray("<u>").toBase64());
  task.EndMark.set(QByteArray("</u>").toBase64());
  task.SplitMark.set(QByteArray("|").toBase64());
  task.HitParam.set(QByteArray("BAD").toBase64());
  task.KeyParam.set("http://k/st/flv/fileid/F?server=s&xfsize=9");
  task.LastUrl.set(QStringLiteral("http://last/"));
  // The answer's length picks the quality and the segment number; for example, a 7-byte answer
  // gives "high" and segment 2.
  task.Quality.set(answer.size() % 2 ? "high" : "flv");
  task.SegmentNo = 1 + static_cast<qint32>(answer.size() % 3);

  engine::ResolverWorker w(task);
  w.albumFolder = album.path() + "/";
  w.serviceBase = QStringLiteral("http://svc");
  w.siteKeys.youkuPlayer = QStringLiteral("http://player");
  w.siteKeys.xunleiKey = QStringLiteral("secret");
  w.siteKeys.baofengFrom = QStringLiteral("0123456789");
  w.siteKeys.baofengTo = QStringLiteral("9876543210");
  w.siteKeys.cto51Key = QStringLiteral("0123456789abcdef");
  w.siteKeys.pptvRelay = QStringLiteral("http://relay");
  w.addresses = {"http://old/1"};
  w.address = "http://old/1";
  // Every request succeeds with the same answer, whatever address or variant it asks for.
  w.fetch = [&answer](const QByteArray&, QByteArray* text, const QByteArray&, const QByteArray&,
                      engine::PageVariant) {
    *text = answer;
    return true;
  };
  // Liveness and expiry vary with the address, so both branches of every test are reached.
  w.alive = [](engine::Liveness, const QByteArray& address) { return address.size() % 2 == 0; };
  w.expired = [](const QByteArray& address) { return address.size() % 3 == 0; };
  w.rangeTotal = [](const QByteArray& address, qint64) -> qint64 { return address.size(); };
  w.log = [](const QString&, int) {};
  w.sleep = [](qint64) {};
  w.serviceRenewal = [] { return QByteArray("http://svc/renew"); };
  engine::ResolveAddress(w, QStringLiteral("portal.example"));
  // A resolver must not grow the address list past 100 entries; otherwise the run traps.
  if (w.addresses.size() > 100) __builtin_trap();
  // Clears the cntv folder inside the shared static album folder so that later inputs do not find
  // files left there.
  QDir(album.path() + "/cntv").removeRecursively();
  return 0;
}
