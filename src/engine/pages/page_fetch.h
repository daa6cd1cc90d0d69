#pragma once

#include <QByteArray>

#include "service/fetch.h"

namespace platform {
class CookieJar;
}

// The worker's own page fetch (site answers, playlists, keys) and its Content-Range probe.
namespace engine {

// Which default agent and proxy connection value a fetch uses.
enum class PageVariant { Playlist, General, Aikechen };

// The worker's cookies: the task's own cookie text, given up once the jar holds cookies (what
// sites set is sent back to them by the jar's rules).
struct WorkerCookies {
  QByteArray taskCookie;
  platform::CookieJar* jar = nullptr;

  // The text to send beside the jar: the task's, while the jar holds nothing.
  QByteArray PlainCookie() const;
};

// A GET of the normalised address, inflated when gzipped unless raw; true on status 200 or 206, and `text`
// holds the body of every answer that came whole. An empty agent takes the variant's default.
bool FetchPage(const QByteArray& address, QByteArray* text, const QByteArray& referer,
               const QByteArray& agent, PageVariant variant, const WorkerCookies& cookies,
               const service::FetchStop& stop = {},
               service::BodyForm form = service::BodyForm::Inflated);

// The file total that a ranged HEAD answer's "Content-Range: bytes a-b/total" tells; -1 when it
// tells none.
qint64 ProbeRangeTotal(const QByteArray& address, qint64 rangeStart, qint64 rangeEnd,
                       const QByteArray& agent, const QByteArray& referer,
                       const QByteArray& cookie);

}  // namespace engine
