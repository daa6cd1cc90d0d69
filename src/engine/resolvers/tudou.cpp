// TUDOU: the parsing service reads the site's answer and hands back the addresses; a site value
// "np" asks the site for another answer when the first one's addresses do not pass.
#include <QUrl>

#include "engine/pages/text_extract.h"
#include "engine/resolvers/resolver_steps.h"
#include "engine/resolvers/site_resolvers.h"
#include "platform/locale_codepage.h"

namespace engine::resolvers {
namespace {

constexpr int kCopies = 3;

QByteArray OneLineBase64(const QByteArray& text) {
  return text.toBase64().replace("\r", "").replace("\n", "");
}

// The service's addresses for one site answer; empty when it did not answer.
QList<QByteArray> AskGetlink(ResolverWorker& w, const QByteArray& renewal,
                             const QByteArray& siteAnswer) {
  const QByteArray request =
      platform::ToAnsi(w.serviceBase) + "/interface/getlink.php?url=" +
      QUrl::toPercentEncoding(OneLineBase64(renewal)) +
      "&type=" + QUrl::toPercentEncoding(platform::ToAnsi(w.task.SourceName.get())) +
      "&info=" + OneLineBase64(siteAnswer).replace("+", "%2B");
  QByteArray answer;
  if (!FetchWithTries(w, request, kUsualTries, &answer)) return {};
  // Only lines that are addresses: an error page of the service must not become one.
  QList<QByteArray> lines;
  for (const QByteArray& line : answer.split('\n')) {
    const QByteArray address = line.trimmed();
    if (address.startsWith("http://") || address.startsWith("https://")) lines << address;
  }
  return lines;
}

}  // namespace

void ResolveTudou(ResolverWorker& w) {
  const QByteArray renewal = w.task.RenewUrl.get().trimmed();
  if (renewal.isEmpty()) return;
  w.log("第一次尝试,接口地址:" + platform::FromAnsi(renewal), 3);
  QByteArray siteAnswer;
  if (!FetchWithTries(w, renewal, kUsualTries, &siteAnswer)) return;
  w.log("返回值:" + platform::FromAnsi(siteAnswer), 3);
  const QByteArray np = FirstBetween(siteAnswer, "&amp;npc=", "&amp;");
  w.log("获得NP:" + platform::FromAnsi(np), 3);
  QList<QByteArray> lines = AskGetlink(w, renewal, siteAnswer);
  w.log("测试下载地址,ua:" + platform::FromAnsi(w.userAgent), 3);
  const QByteArray first = lines.value(0);
  if (!w.alive(Liveness::WorkerHead, first) && !w.alive(Liveness::SystemLength, first)) {
    const QByteArray second = renewal + "&np=" + np;
    w.log("没有通过测试,开始第二次尝试,np=" + platform::FromAnsi(np), 3);
    w.log("接口地址:" + platform::FromAnsi(second), 3);
    if (FetchWithTries(w, second, kUsualTries, &siteAnswer)) {
      w.log("返回值:" + platform::FromAnsi(siteAnswer), 3);
      const QList<QByteArray> again = AskGetlink(w, renewal, siteAnswer);
      if (!again.isEmpty()) lines = again;
    }
  }
  w.log("NP最终地址:" + platform::FromAnsi(lines.join("\r\n")), 3);
  InsertAtFront(w, lines, kCopies);
}

}  // namespace engine::resolvers
