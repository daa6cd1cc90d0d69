#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <functional>

#include "platform/http/http_request.h"
#include "platform/http/response_head.h"

class QIODevice;
typedef void CURL;

namespace platform {

// Hooks a caller may set for one request. Each runs on the requesting thread, inside the request,
// and may call HttpClient::Abort().
struct HttpEvents {
  // The headers of the answer (not of a redirect that is followed) have ended.
  std::function<void(const ResponseHead&)> headersEnd;
  // The body of a GET answer begins; right after headersEnd.
  std::function<void(int status)> bodyBegins;
  // A chunk of the body; it is already in the receive stream.
  std::function<void(QByteArrayView chunk)> dataReceived;
  // A redirect is followed to this absolute address.
  std::function<void(const QByteArray& location)> locationChange;
  // Called often while the request runs, also while nothing arrives (timers become time checks).
  std::function<void()> tick;
};

enum class HttpEnd { Normal, Aborted, Failed };

struct HttpResult {
  HttpEnd end = HttpEnd::Failed;
  // The answer's status; 404 after an abort; 0 when no answer arrived.
  int status = 0;
  qint64 contentLength = -1;
  QByteArray headerText;  // status line and header lines of the answer, each ending in CR LF
  QByteArray location;    // the last redirect followed; empty when there was none
  QByteArray finalUrl;    // the address that gave the answer
  QString error;          // why it failed
};

// A synchronous HTTP client on one libcurl easy handle. One object serves one thread at a time;
// separate objects may run on separate threads. On the application's main thread pending window
// events run while a request waits, so windows stay painted.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Runs the request to its end. The body goes into `receiveStream` (open for writing, owned by the
  // caller); null drops it.
  HttpResult Perform(const HttpRequest& request, QIODevice* receiveStream,
                     const HttpEvents& events = {});

  // Ends the running request at the next chance; meant for the events and the tick.
  void Abort() { abortRequested_ = true; }

 private:
  CURL* handle_;
  std::atomic<bool> abortRequested_{false};
};

}  // namespace platform
