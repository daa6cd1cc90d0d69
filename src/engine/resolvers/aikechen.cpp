// AIKECHEN: the renewal answer is the clip's metadata (<metadata name="host">, an address ending
// in "/"; "url", the file's path under it; "live" and "ssl"). The site's pages set the cookies its
// file server asks for, and the address carries a token over the path and the time.
#include <QDateTime>

#include "engine/pages/text_extract.h"
#include "engine/resolvers/resolver_steps.h"
#include "engine/resolvers/site_resolvers.h"
#include "engine/resolvers/site_tokens.h"

namespace engine::resolvers {
namespace {

QByteArray Metadata(const QByteArray& answer, const QByteArray& name) {
  return FirstBetween(answer, "<metadata name=\"" + name + "\">", "</metadata>");
}

}  // namespace

void ResolveAikechen(ResolverWorker& w) {
  QByteArray answer;
  // From here on every request of the worker sends back what the site's pages set.
  w.cookieStore = true;
  if (!FetchWithTries(w, w.task.RenewUrl.get().trimmed(), kUsualTries, &answer, {},
                      PageVariant::Aikechen))
    return;
  const QByteArray host = Metadata(answer, "host");
  const QByteArray path = Metadata(answer, "url");
  if (host.isEmpty() || path.isEmpty()) return;
  const QByteArray time = QDateTime::currentDateTime().toString("yyyyMMddHHmmss").toLatin1();
  QByteArray page;
  FetchWithTries(w, host + "ssl/host.shtml", kUsualTries, &page, {}, PageVariant::Aikechen);
  if (Metadata(answer, "live") != "false" || Metadata(answer, "ssl") != "false")
    FetchWithTries(w, host + "ssl/ssl.shtml?r=" + time, kUsualTries, &page, {},
                   PageVariant::Aikechen);
  const QByteArray prefix = w.task.SwfUrl.get().trimmed();
  const QByteArray query = prefix.isEmpty() ? "?lv=150106-1&lt=" : "?" + prefix + "&lt=";
  const QByteArray token = AikechenToken(path, time, w.task.KeyParam.get().trimmed());
  InsertAtFront(w, host + path + query + time + "&ls=seek&h=" + token + "&r=" + time, 1);
}

}  // namespace engine::resolvers
