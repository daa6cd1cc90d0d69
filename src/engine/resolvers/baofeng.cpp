// BAOFENG: the renewal answer names the server and an encoded key ('ip', 'port', 'key', 'path').
#include "engine/pages/text_extract.h"
#include "engine/resolvers/resolver_steps.h"
#include "engine/resolvers/site_resolvers.h"
#include "engine/resolvers/site_tokens.h"
#include "platform/locale_codepage.h"

namespace engine::resolvers {
namespace {

QByteArray QuotedValue(const QByteArray& answer, const QByteArray& name) {
  return FirstBetween(answer, "'" + name + "':'", "'");
}

}  // namespace

void ResolveBaofeng(ResolverWorker& w) {
  if (w.siteKeys.baofengFrom.isEmpty()) return;  // the key cannot be read without them
  QByteArray answer;
  if (!FetchWithTries(w, w.task.RenewUrl.get().trimmed(), kUsualTries, &answer)) return;
  const QByteArray ip = QuotedValue(answer, "ip");
  const QByteArray port = QuotedValue(answer, "port");
  const QByteArray path = QuotedValue(answer, "path");
  const QByteArray key = BaofengKey(QuotedValue(answer, "key"),
                                    platform::ToAnsi(w.siteKeys.baofengFrom),
                                    platform::ToAnsi(w.siteKeys.baofengTo));
  if (ip.isEmpty() || port.isEmpty() || path.isEmpty() || key.isEmpty()) return;
  FillAddresses(w,
                {"http://" + ip + ":" + port + "/" + path + "?key=" + key +
                 "&filelen=" + w.task.Suffix.get().trimmed()},
                1);
}

}  // namespace engine::resolvers
