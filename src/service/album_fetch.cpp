/*
 * Fetches an album's answer from the service, and the settings of a source site. When no format is
 * asked for, FetchAlbum first tries the cached pages. Failing that, it asks the service for the
 * album's page address and requests a signed fresh parse of it. A reply equal to one of the known
 * error texts is shown in a dialog and ends the fetch with nothing. Retries wait with events
 * processed, so the start-up window keeps responding.
 */
#include "service/album_fetch.h"

#include "platform/clock.h"
#include "platform/dialog_service.h"
#include "platform/locale_codepage.h"
#include "platform/md5.h"
#include "service/address_escaping.h"
#include "service/fetch.h"

namespace service {
namespace {

using platform::DialogIcon;

// An exact service reply, the message shown for it and the dialog's icon.
struct ErrorAnswer {
  const char* answer;
  const char* text;
  DialogIcon icon;
};

const ErrorAnswer kErrorAnswers[] = {
    {"error(code=0", "解析失败,访问超时\r\r可能服务器忙,请稍后再试\r给您带来的不便我们深感抱歉\r",
     DialogIcon::Error},
    {"error(code=1", "解析失败,网页源码截取错误\r\r\r给您带来的不便我们深感抱歉\r", DialogIcon::None},
    {"error(code=2",
     "解析失败,专辑中某视频解析超时\r\r可能服务器忙,请稍后再试\r给您带来的不便我们深感抱歉\r",
     DialogIcon::Error},
    {"error(code=3",
     "解析失败,视频未审核或被删除\r\r建议您重新用qorvi制作您需要的下载器\r给您带来的不便我们深感抱歉\r",
     DialogIcon::Error},
};

// Both progress callbacks are optional; an empty one is skipped.
void Show(const std::function<void(const QString&)>& line, const QString& text) {
  if (line) line(text);
}

// Up to three attempts: the cached page, and the album page only when the cached page could not
// be fetched at all.
QString FetchCachedAnswer(const AlbumRequest& request, const FetchProgress& progress) {
  const QString cached = request.serviceBase + "/diy/dud00" + request.AlbumId + ".htm";
  const QString page = request.serviceBase + "/diy.php?id=" + request.AlbumId;
  constexpr int kAttempts = 3;
  QString answer;
  // Each attempt tries the cached page, and the album page only when the cached fetch fails. A
  // fetched page without "<R>" counts as a failed attempt and leads to a retry.
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (FetchText(cached, &answer)) {
      if (answer.contains("<R>")) return answer;
    } else if (FetchText(page, &answer)) {
      if (answer.contains("<R>")) return answer;
    } else {
      // Cleared when both fetches fail, so a third attempt that fetches nothing returns nothing
      // from an earlier attempt.
      answer.clear();
    }
    Show(progress.statusLine, "获取数据失败，等待2秒后重试......");
    // There is no wait after the third attempt, so three failures wait 4 seconds in all.
    if (attempt < kAttempts) platform::WaitWithEvents(2000);
  }
  // After three failed attempts, the last fetched text is returned even without "<R>". FetchAlbum
  // takes any non-blank text as the answer.
  return answer;
}

// The page address must be a web address; a secure one counts as well.
bool IsWebAddress(const QString& text) {
  return text.contains("http://") || text.contains("https://");
}

}  // namespace

QString ParseRequestAddress(const AlbumRequest& request, const QString& pageAddress,
                            const QString& format) {
  // The signature is the MD5 hex of the salt, the escaped address, "&format=" and the format, in
  // that order. The same escaped bytes are carried in the url parameter.
  const QByteArray escaped = EscapeQueryValue(platform::ToAnsi(pageAddress.trimmed()));
  const QByteArray signature =
      platform::Md5Hex(platform::ToAnsi(request.salt) + escaped + "&format=" + platform::ToAnsi(format));
  return request.serviceBase + "/interface/parsem-qorvi.php?id=" + request.AlbumId +
         "&url=" + QString::fromLatin1(escaped) + "&format=" + format +
         "&fsn=" + QString::fromLatin1(signature);
}

std::optional<QString> FetchAlbum(const AlbumRequest& request, const FetchProgress& progress) {
  QString answer;
  // With a format given, the cache is skipped and a fresh parse is always requested.
  if (request.AlbumFormat.trimmed().isEmpty()) answer = FetchCachedAnswer(request, progress);
  if (!answer.trimmed().isEmpty()) return answer;

  Show(progress.detailLine, "缓存已经失效，Vemlor正在重新解析URL......");
  QString page;
  if (!FetchText(request.serviceBase + "/sendurl.php?id=" + request.AlbumId, &page) ||
      !IsWebAddress(page))
    return QString();
  if (!FetchText(ParseRequestAddress(request, page, request.AlbumFormat), &answer))
    return QString();
  // Only a reply equal to one of the listed texts ends with nothing. Any other reply, including
  // other error codes, is returned as the answer.
  for (const ErrorAnswer& error : kErrorAnswers) {
    if (answer != QLatin1String(error.answer)) continue;
    platform::Dialogs().Ask({QString(error.text) + request.contact, "即时解析失败", error.icon,
                             platform::DialogButtons::Ok, platform::DialogAnswer::Ok});
    return std::nullopt;
  }
  return answer;
}

SiteSettings FetchSiteSettings(const QString& serviceBase, const QString& sourceName) {
  QString text;
  // Any fetch failure gives the defaults; a fetched text goes to ReadSiteSettings unchanged.
  if (!FetchText(serviceBase + "/getset.php?url=" + sourceName, &text))
    return DefaultSiteSettings();
  return ReadSiteSettings(text);
}

}  // namespace service
