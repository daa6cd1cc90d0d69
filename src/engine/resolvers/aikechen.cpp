// AIKECHEN: the renewal answer is the clip's metadata ("<host>", an address ending in "/";
// "<url>", the file's path under it; "<live>" and "<ssl>"). The site's pages set the cookies its
// file server asks for, and the address carries a token over the path and the time.
#include <QDateTime>

#include "engine/resolvers/resolver_steps.h"
#include "engine/resolvers/site_resolvers.h"
#include "engine/resolvers/site_tokens.h"
#include "engine/text_extract.h"

namespace engine::resolvers {
namespace {

constexpr char kAgent[] = "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:26.0) Gecko/20100101";

}  // namespace

void ResolveAikechen(ResolverWorker& w) {
  QByteArray answer;
  if (!FetchWithTries(w, w.task.RenewUrl.get().trimmed(), kUsualTries, &answer, {}, kAgent))
    return;
  const QByteArray host = XmlElement(answer, "host");
  const QByteArray path = XmlElement(answer, "url");
  if (host.isEmpty() || path.isEmpty()) return;
  const QByteArray time = QDateTime::currentDateTime().toString("yyyyMMddHHmmss").toLatin1();
  QByteArray page;
  FetchWithTries(w, host + "ssl/host.shtml", kUsualTries, &page, {}, kAgent);
  if (XmlElement(answer, "live") != "false" || XmlElement(answer, "ssl") != "false")
    FetchWithTries(w, host + "ssl/ssl.shtml?r=" + time, kUsualTries, &page, {}, kAgent);
  const QByteArray prefix = w.task.SwfUrl.get().trimmed();
  const QByteArray query = prefix.isEmpty() ? "?lv=150106-1&lt=" : "?" + prefix + "&lt=";
  const QByteArray token = AikechenToken(path, time, w.task.KeyParam.get().trimmed());
  InsertAtFront(w, host + path + query + time + "&ls=seek&h=" + token + "&r=" + time, 1);
}

}  // namespace engine::resolvers
