/*
 * Fetches documents and files over HTTP with the request that StandardRequest builds, which takes
 * the current proxy values. FetchBytes reads a whole answer into memory and can abort it from
 * three callbacks: on the declared length, on the bytes buffered so far, and on the caller's stop
 * function. It then inflates gzip unless raw is asked for. FetchText decodes that body as text,
 * and the two file helpers stream into a file through FetchInto, which can enforce a byte limit.
 * Every call makes its own client and events, and the callbacks run during Perform.
 */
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

// The body comes by value so it can be cut at the first zero byte before it is decoded with the
// locale code page: "ab\0cd" gives "ab".
QString AnswerText(QByteArray body) {
  const qsizetype zero = body.indexOf('\0');
  if (zero >= 0) body.truncate(zero);
  return platform::FromAnsi(body);
}

// True when the answer came in full with status 200 or 206 and, with a limit, within it.
bool FetchInto(const QByteArray& address, const QByteArray& agent,
               ProxyConnectionValue connectionValue, QIODevice& stream, qint64 limit = -1) {
  const std::optional<platform::HttpRequest> request =
      StandardRequest(address, agent, connectionValue);
  if (!request) return false;
  platform::HttpClient client;
  platform::HttpEvents events;
  qint64 received = 0;
  // Counts every streamed byte. With a limit of 100, a total of 101 aborts the transfer, and the
  // final check below also fails it.
  events.dataReceived = [&](QByteArrayView chunk) {
    received += chunk.size();
    if (limit >= 0 && received > limit) client.Abort();
  };
  const platform::HttpResult result = client.Perform(*request, &stream, events);
  // All three must hold, so a whole answer with status 404 is still false, and the file helpers
  // then treat it as a failure.
  return result.end == platform::HttpEnd::Normal && IsAcceptedStatus(result.status) &&
         (limit < 0 || received <= limit);
}

}  // namespace

FetchedBytes FetchBytes(const QByteArray& address, const FetchOptions& options) {
  std::optional<platform::HttpRequest> request =
      StandardRequest(address, options.agent, options.connectionValue);
  if (!request) return {};
  request->referer = options.referer;
  request->cookie = options.cookie;
  request->cookies = options.cookies;
  QBuffer received;
  received.open(QIODevice::WriteOnly);
  platform::HttpClient client;
  platform::HttpEvents events;
  // A declared length over the cap aborts before any body arrives. The data check below covers
  // answers that declare no length.
  events.headersEnd = [&](const platform::ResponseHead& head) {
    if (head.contentLength() > kLargestDocument) client.Abort();
  };
  events.dataReceived = [&](QByteArrayView) {
    if (received.size() > kLargestDocument) client.Abort();
  };
  // The stop function is polled while the request runs. An empty function never aborts.
  events.tick = [&] {
    if (options.stop && options.stop()) client.Abort();
  };
  const platform::HttpResult result = client.Perform(*request, &received, events);
  // An aborted or broken transfer gives an empty result: not accepted, and no body.
  if (result.end != platform::HttpEnd::Normal) return {};
  std::optional<QByteArray> decoded =
      options.form == BodyForm::Raw ? std::optional(received.data()) : InflateIfGzip(received.data());
  // A gzip body that will not inflate gives no body, even with status 200.
  if (!decoded) return {};
  // The body is returned for any status, and only 200 or 206 sets accepted.
  return {IsAcceptedStatus(result.status), std::move(decoded)};
}

bool FetchText(const QString& address, QString* text, const QByteArray& agent,
               const QByteArray& referer, const FetchStop& stop) {
  FetchOptions options;
  options.agent = agent;
  options.referer = referer;
  options.stop = stop;
  const FetchedBytes fetched = FetchBytes(platform::ToAnsi(address), options);
  // Without a body the caller's text keeps its previous value.
  if (fetched.body) *text = AnswerText(*fetched.body);
  return fetched.accepted;
}

bool FetchToFileQuiet(const QString& address, const QString& path, const QByteArray& agent) {
  // The old file goes first, so that a failed open cannot leave stale content behind under the
  // path.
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

// The data lands in path + ".bc" and only a completed fetch renames it, so `path` never holds a
// partial answer.
bool FetchToTemp(const QByteArray& address, const QString& path, const QByteArray& agent) {
  if (QFileInfo::exists(path)) return false;
  const QString temporary = path + ".bc";
  QFile::remove(temporary);
  QFile file(temporary);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // The limit is kLargestDocument, and the proxy-connection value is left out.
  const bool fetched = FetchInto(address, agent, ProxyConnectionValue::Omit, file, kLargestDocument);
  file.close();
  // A failed fetch leaves the ".bc" file in place.
  if (!fetched) return false;
  platform::ProcessEventsOnMainThread();
  QFile::rename(temporary, path);  // the answer counts even when the rename fails
  platform::ProcessEventsOnMainThread();
  return true;
}

}  // namespace service
