// CNTV: the clip's chapter list, kept in the album folder for all its segments.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/pages/text_extract.h"
#include "engine/resolvers/resolver_steps.h"
#include "engine/resolvers/site_resolvers.h"
#include "platform/locale_codepage.h"
#include "tasks/file_base.h"

namespace engine::resolvers {
namespace {

constexpr qint64 kCacheSettleMs = 1500;
constexpr int kCopies = 5;

// The "url" of chapter `number` (from 1) of the answer's chapter array.
QByteArray ChapterAddress(const QByteArray& answer, const QByteArray& arrayKey, int number) {
  const QByteArray chapters = JsonArray(answer, arrayKey);
  // pos == 0 is taken to mean that no further object was found, so a number past the last chapter
  // gives an empty address.
  qsizetype pos = 1;
  for (int chapter = 1; chapter <= number; ++chapter) {
    const QByteArray object = Between(chapters + '}', "{", "}", pos);
    if (pos == 0) return {};
    if (chapter == number) return JsonString(object, "url").replace("\\/", "/");
  }
  return {};
}

}  // namespace

void ResolveCntv(ResolverWorker& w) {
  // A last URL that is still alive needs no renewal.
  if (w.alive(Liveness::WorkerHead, platform::ToAnsi(w.task.LastUrl.get()))) return;
  const QString quality = platform::FromAnsi(w.task.Quality.get());
  const QString cache =
      tasks::CntvCachePath(w.albumFolder, w.task.ClipId.get(), quality);
  // The chapter list is fetched once per album, clip and quality, and every segment then reads the
  // cache file; a failed fetch or a failed open leaves no file.
  if (!QFileInfo::exists(cache)) {
    QByteArray answer;
    if (FetchWithTries(w, Decoded(w.task.RenewUrl.get()), kUsualTries, &answer)) {
      QDir().mkpath(QFileInfo(cache).path());
      QFile file(cache);
      if (file.open(QIODevice::WriteOnly)) file.write(answer);
    }
  }
  // The pause runs even when the cache already existed; a cache that is still missing or
  // unreadable ends the resolve.
  w.sleep(kCacheSettleMs);
  QFile file(cache);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray answer = file.readAll();
  // Quality "high" reads the chapters2 array; SegmentNo counts chapters from 1, so segment 3 takes
  // the url of the third object, with its escaped slashes restored.
  const QByteArray address = ChapterAddress(
      answer, w.task.Quality.get() == "high" ? "chapters2" : "chapters", w.task.SegmentNo);
  if (address.isEmpty()) return;
  w.log("本地计算地址:" + platform::FromAnsi(address), 3);
  InsertAtFront(w, address, kCopies);
}

}  // namespace engine::resolvers
