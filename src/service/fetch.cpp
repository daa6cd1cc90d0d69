#include "service/fetch.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include "platform/http/http_client.h"
#include "platform/http/main_thread_events.h"
#include "platform/locale_codepage.h"
#include "service/gzip_body.h"
#include "service/request_profile.h"

namespace service {
namespace {

QString AnswerText(QByteArray body) {
  const qsizetype zero = body.indexOf('\0');
  if (zero >= 0) body.truncate(zero);
  return platform::FromAnsi(body);
}

// True when the answer came in full with status 200 or 206.
bool FetchInto(const QByteArray& address, const QByteArray& agent,
               ProxyConnectionValue connectionValue, QIODevice& stream) {
  const std::optional<platform::HttpRequest> request =
      StandardRequest(address, agent, connectionValue);
  if (!request) return false;
  platform::HttpClient client;
  const platform::HttpResult result = client.Perform(*request, &stream);
  return result.end == platform::HttpEnd::Normal && IsAcceptedStatus(result.status);
}

}  // namespace

bool FetchText(const QString& address, QString* text, const QByteArray& agent,
               const QByteArray& referer, const FetchStop& stop) {
  std::optional<platform::HttpRequest> request =
      StandardRequest(platform::ToAnsi(address), agent, ProxyConnectionValue::Include);
  if (!request) return false;
  request->referer = referer;
  QBuffer body;
  body.open(QIODevice::WriteOnly);
  platform::HttpClient client;
  platform::HttpEvents events;
  events.headersEnd = [&](const platform::ResponseHead& head) {
    if (head.contentLength() > kLargestDocument) client.Abort();
  };
  events.dataReceived = [&](QByteArrayView) {
    if (body.size() > kLargestDocument) client.Abort();
  };
  events.tick = [&] {
    if (stop && stop()) client.Abort();
  };
  const platform::HttpResult result = client.Perform(*request, &body, events);
  if (result.end != platform::HttpEnd::Normal) return false;
  const std::optional<QByteArray> decoded = InflateIfGzip(body.data());
  if (!decoded) return false;
  *text = AnswerText(*decoded);
  return IsAcceptedStatus(result.status);
}

bool FetchToFileQuiet(const QString& address, const QString& path, const QByteArray& agent) {
  QFile::remove(path);
  QFile file(path);
  // Without a file there is nothing to fetch into; a request would only be judged by its status.
  if (!file.open(QIODevice::WriteOnly)) return false;
  const bool fetched =
      FetchInto(platform::ToAnsi(address), agent, ProxyConnectionValue::Include, file);
  file.close();
  if (!fetched) {
    QFile::remove(path);
    return false;
  }
  platform::ProcessEventsOnMainThread();
  return true;
}

bool FetchToTemp(const QByteArray& address, const QString& path, const QByteArray& agent) {
  if (QFileInfo::exists(path)) return false;
  const QString temporary = path + ".bc";
  QFile::remove(temporary);
  QFile file(temporary);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const bool fetched = FetchInto(address, agent, ProxyConnectionValue::Omit, file);
  file.close();
  if (!fetched) return false;
  platform::ProcessEventsOnMainThread();
  QFile::rename(temporary, path);  // the answer counts even when the rename fails
  platform::ProcessEventsOnMainThread();
  return true;
}

}  // namespace service
