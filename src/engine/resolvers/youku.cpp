// YOUKU: the player's own address, computed from the stream data of the renewal answer.
// YOUKUHD: a streaming address built from a renewable file address.
//
// YOUKU answer: "ip":<number>, "ep":"…" and one object per stream type, "<type>":{"fileid":"…",
// "key":"…"}, for the types "mp4", "flv" and "hd2".
// YOUKUHD: the address names its file and server as JSON values ("fileid", "server"), as query
// values ("fileid=", "server=") or, for the file, as a path step ("/fileid/").
#include <QUrl>
#include <algorithm>

#include "engine/pages/text_extract.h"
#include "engine/resolvers/resolver_steps.h"
#include "engine/resolvers/site_resolvers.h"
#include "engine/resolvers/site_tokens.h"
#include "platform/locale_codepage.h"

namespace engine::resolvers {
namespace {

constexpr int kStreamingCopies = 10;

// The stream type of a task quality: "high" is the site's "mp4", "super" its "hd2".
QByteArray StreamType(const QByteArray& quality) {
  if (quality == "high") return "mp4";
  if (quality == "super") return "hd2";
  if (quality == "mp4" || quality == "hd2") return quality;
  return "flv";
}

}  // namespace

void ResolveYouku(ResolverWorker& w) {
  const QByteArray player = platform::ToAnsi(w.siteKeys.youkuPlayer);
  QByteArray renewal = Decoded(w.task.RenewUrl.get());
  if (player.isEmpty() || renewal.isEmpty()) return;
  if (!renewal.contains("ctype=")) renewal += "&ctype=12";
  QByteArray answer;
  if (!FetchWithTries(w, renewal, kUsualTries, &answer)) return;
  const QByteArray type = StreamType(w.task.Quality.get());
  const QByteArray stream = FirstBetween(answer, "\"" + type + "\":{", "}");
  const QByteArray fileId = JsonString(stream, "fileid");
  const QByteArray key = JsonString(stream, "key");
  const QByteArray ip = FirstBetween(answer, "\"ip\":", ",\"");
  const QByteArray ep = FirstBetween(answer, "\"ep\":\"", "\",\"");
  if (fileId.isEmpty() || ep.isEmpty()) return;
  const QByteArray index =
      QByteArray::number(std::clamp<qint64>(qint64(w.task.SegmentNo) - 1, 0, 99)).rightJustified(2, '0');
  const YoukuTokens tokens =
      YoukuSidAndToken(ep, fileId, index, platform::ToAnsi(w.siteKeys.youkuKey));
  const QByteArray address = player + "/player/getFlvPath/sid/" + tokens.sid + "_" + index +
                             "/st/" + type + "/fileid/" + fileId + "?K=" + key +
                             "&ctype=12&ev=1&oip=" + ip + "&token=" + tokens.token +
                             "&ep=" + QUrl::toPercentEncoding(ep);
  InsertAtFront(w, address, 1);
  if (w.alive(Liveness::WorkerHead, address)) w.task.LastUrl.set(platform::FromAnsi(address));
}

void ResolveYoukuHd(ResolverWorker& w) {
  QByteArray address = w.task.KeyParam.get().trimmed();
  if (address.isEmpty()) return;
  if (w.expired(address)) {
    QByteArray renewed;
    if (FetchWithTries(w, w.serviceRenewal(), kUsualTries, &renewed) &&
        !renewed.trimmed().isEmpty()) {
      address = renewed.trimmed();
      w.task.KeyParam.set(address);
    }
  }
  QByteArray file = JsonString(address, "fileid");
  if (file.isEmpty()) file = ValueAfter(address, "fileid=");
  if (file.isEmpty()) file = ValueAfter(address, "/fileid/");
  QByteArray server = JsonString(address, "server");
  if (server.isEmpty()) server = ValueAfter(address, "server=");
  if (file.isEmpty() || server.isEmpty()) return;
  const QByteArray kind = address.contains("/st/flv/fileid/") ? "/flv:" : "/mp4:";
  InsertAtFront(w, "rtmpe://" + server + kind + file, kStreamingCopies);
  w.swfUrl = Decoded(w.task.SwfUrl.get());
}

}  // namespace engine::resolvers
