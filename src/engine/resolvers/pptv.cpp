// PPTV: the renewal answer names the server ("<server_host>", a host with an optional port) and
// the file ("<rid>", a path with its query); the parsing service's key page gives the fresh "key=" value.
// The file is tried on the server, on its port 8080 and through the relay of another operator.
#include "engine/pages/text_extract.h"
#include "engine/resolvers/resolver_steps.h"
#include "engine/resolvers/site_resolvers.h"
#include "platform/locale_codepage.h"

namespace engine::resolvers {
namespace {

QByteArray WithKey(QByteArray path, const QByteArray& key) {
  const qsizetype at = path.indexOf("key=");
  if (at < 0 || key.isEmpty()) return path;
  const qsizetype from = at + 4;
  const qsizetype end = path.indexOf('&', from);
  return path.replace(from, (end < 0 ? path.size() : end) - from, key);
}

}  // namespace

void ResolvePptv(ResolverWorker& w) {
  QByteArray answer;
  if (!FetchWithTries(w, Decoded(w.task.RenewUrl.get()), kUsualTries, &answer)) return;
  const QByteArray host = XmlElement(answer, "server_host");
  QByteArray path = XmlElement(answer, "rid");
  if (host.isEmpty() || path.isEmpty()) return;
  if (path.startsWith('/')) path.remove(0, 1);
  QByteArray key;
  if (FetchWithTries(w, platform::ToAnsi(w.serviceBase) + "/util/pptv_key.php", kUsualTries, &key))
    path = WithKey(path, key.trimmed());
  const QByteArray hostName = host.left(host.indexOf(':') < 0 ? host.size() : host.indexOf(':'));
  QList<QByteArray> candidates{"http://" + host + "/" + path, "http://" + hostName + ":8080/" + path};
  const QByteArray relay = platform::ToAnsi(w.siteKeys.pptvRelay);
  if (!relay.isEmpty()) candidates << relay + "/" + host + "/" + path;
  for (const QByteArray& candidate : candidates) {
    if (!w.alive(Liveness::WorkerHead, candidate)) continue;
    FillAddresses(w, {candidate}, 1);
    return;
  }
}

}  // namespace engine::resolvers
