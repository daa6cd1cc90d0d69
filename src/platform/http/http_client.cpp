/*
 * Runs one HTTP request at a time on a reused libcurl easy handle. Perform resets the handle and
 * applies the connection rules, request options, proxy, cookie share and callbacks, then blocks in
 * curl_easy_perform. The header, body and progress callbacks share one Transfer to track the
 * answer arriving, forward events, and stop once the abort flag is set. The result describes the
 * last answer that was not a followed redirect, plus the last redirect target.
 */
#include "platform/http/http_client.h"

#include <curl/curl.h>

#include <QIODevice>
#include <mutex>

#include "platform/http/cookie_jar.h"
#include "platform/http/main_thread_events.h"

namespace platform {
namespace {

// A dead host must not hang start-up; there is no total limit, downloads are long.
constexpr long kConnectTimeoutMs = 20000;
constexpr long kMaxRedirects = 10;
// Fewer, larger body callbacks: each one costs a copy into the stream and the caller's hook.
constexpr long kReceiveBufferBytes = 512 * 1024;

// curl_global_init must run once before any handle is made; call_once covers clients built on
// several threads.
void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns a curl_slist that Perform keeps alive until curl_easy_perform returns, since libcurl reads
// the list during the transfer.
class HeaderList {
 public:
  HeaderList() = default;
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  ~HeaderList() { curl_slist_free_all(list_); }
  void Add(const QByteArray& line) { list_ = curl_slist_append(list_, line.constData()); }
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

// One request's state, shared with libcurl's callbacks.
struct Transfer {
  // The Transfer holds references to the request, events and abort flag; it lives on Perform's
  // stack, which outlasts every callback.
  Transfer(CURL* handle, const HttpRequest& request, QIODevice* stream, const HttpEvents& events,
           const std::atomic<bool>& abortRequested)
      : handle(handle),
        request(request),
        stream(stream),
        events(events),
        abortRequested(abortRequested) {}

  CURL* handle;
  const HttpRequest& request;
  QIODevice* stream;
  const HttpEvents& events;
  const std::atomic<bool>& abortRequested;
  ResponseHead arriving;  // the answer whose headers are coming in
  ResponseHead answer;    // the answer that is not a followed redirect
  // Set only when a final answer's headers end; until then a failed request reports status 0.
  bool headersEnded = false;
  // Set when the stream writes fewer bytes than it was given, so the error names the stream rather
  // than a generic write failure.
  bool streamRefused = false;
  // The resolved target of the most recent followed redirect.
  QByteArray location;
};

// libcurl follows every 3xx answer that names a Location.
bool IsFollowedRedirect(const ResponseHead& head) {
  return head.status() >= 300 && head.status() < 400 && !head.Value("Location").isEmpty();
}

// The Location joined to the address that answered, the way libcurl follows it.
QByteArray ResolveLocation(CURL* handle, const QByteArray& location) {
  char* answered = nullptr;
  curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &answered);
  QByteArray resolved = location;
  CURLU* url = curl_url();
  char* joined = nullptr;
  if (answered && curl_url_set(url, CURLUPART_URL, answered, 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_URL, location.constData(), CURLU_URLENCODE | CURLU_ALLOW_SPACE) ==
          CURLUE_OK &&
      curl_url_get(url, CURLUPART_URL, &joined, 0) == CURLUE_OK) {
    resolved = joined;
    curl_free(joined);
  }
  curl_url_cleanup(url);
  return resolved;
}

void EndOfHeaders(Transfer& transfer) {
  const ResponseHead& head = transfer.arriving;
  if (head.status() >= 100 && head.status() < 200) return;  // an interim answer
  // A followed redirect only updates the location, because the next answer's headers arrive on the
  // same transfer.
  if (IsFollowedRedirect(head)) {
    transfer.location = ResolveLocation(transfer.handle, head.Value("Location"));
    if (transfer.events.locationChange) transfer.events.locationChange(transfer.location);
    return;
  }
  transfer.answer = head;
  transfer.headersEnded = true;
  if (transfer.events.headersEnd) transfer.events.headersEnd(transfer.answer);
  // Only GET requests get bodyBegins, and not after an abort, since headersEnd may itself have set
  // the flag.
  if (transfer.abortRequested || transfer.request.method != HttpMethod::Get) return;
  if (transfer.events.bodyBegins) transfer.events.bodyBegins(transfer.answer.status());
}

// Once aborted, a request reports nothing more, even if libcurl calls back while it winds down.
size_t OnHeaderLine(char* data, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  if (transfer.abortRequested) return 0;
  const size_t length = size * count;
  QByteArray line(data, static_cast<qsizetype>(length));
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  // A status line starts a fresh answer, so headers from interim or redirect answers do not mix
  // into the next one.
  if (line.startsWith("HTTP/"))
    transfer.arriving = ResponseHead(line);
  else if (!line.isEmpty())
    transfer.arriving.AddLine(line);
  else
    EndOfHeaders(transfer);
  // Returning less than the length makes libcurl stop with an error, so an abort raised inside a
  // header event ends the transfer here.
  return transfer.abortRequested ? 0 : length;
}

size_t OnBody(char* data, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  if (transfer.abortRequested) return 0;
  const size_t length = size * count;
  // A short write stops the transfer: returning 0 makes libcurl fail with a write error.
  if (transfer.stream &&
      transfer.stream->write(data, static_cast<qint64>(length)) != static_cast<qint64>(length)) {
    transfer.streamRefused = true;
    return 0;
  }
  if (transfer.events.dataReceived)
    transfer.events.dataReceived(QByteArrayView(data, static_cast<qsizetype>(length)));
  return transfer.abortRequested ? 0 : length;
}

int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(context);
  // A nonzero return makes libcurl abort the transfer.
  if (transfer.abortRequested) return 1;
  // Pending events get a chance to run while the transfer blocks; the flag is checked again after
  // them and again after tick.
  ProcessEventsOnMainThread();
  if (transfer.events.tick && !transfer.abortRequested) transfer.events.tick();
  return transfer.abortRequested ? 1 : 0;
}

void ApplyProxy(CURL* handle, const std::optional<HttpProxy>& proxy, HeaderList& proxyHeaders) {
  if (!proxy) {
    curl_easy_setopt(handle, CURLOPT_PROXY, "");  // also ignore http_proxy and friends
    return;
  }
  // The port is joined as text, giving host:port.
  const QByteArray address = proxy->host + ':' + proxy->port;
  curl_easy_setopt(handle, CURLOPT_PROXY, address.constData());
  curl_easy_setopt(handle, CURLOPT_NOPROXY, "");  // no_proxy must not bypass the user's choice
  if (!proxy->user.isEmpty()) {
    // Basic authentication is set up only when a user name is given; the password is passed even
    // when empty.
    curl_easy_setopt(handle, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, proxy->user.constData());
    curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, proxy->password.constData());
  }
  if (!proxy->connection.isEmpty()) proxyHeaders.Add("Proxy-Connection: " + proxy->connection);
  // The header list is set even when empty, which clears any proxy headers.
  curl_easy_setopt(handle, CURLOPT_PROXYHEADER, proxyHeaders.get());
}

QByteArray RangeText(const HttpRange& range) {
  // An open end leaves the upper bound empty: from 500 with to -1 gives "500-", and with to 999
  // gives "500-999".
  return QByteArray::number(range.from) + '-' +
         (range.to >= 0 ? QByteArray::number(range.to) : QByteArray());
}

void ApplyRequest(CURL* handle, const HttpRequest& request, HeaderList& headers) {
  curl_easy_setopt(handle, CURLOPT_URL, request.url.constData());
  // Only HEAD is special-cased; every other method is sent as GET.
  if (request.method == HttpMethod::Head)
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  else
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(
      handle, CURLOPT_HTTP_VERSION,
      request.version == HttpVersion::Http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  if (!request.userAgent.isEmpty())
    curl_easy_setopt(handle, CURLOPT_USERAGENT, request.userAgent.constData());
  if (!request.referer.isEmpty())
    curl_easy_setopt(handle, CURLOPT_REFERER, request.referer.constData());
  if (!request.cookie.isEmpty())
    curl_easy_setopt(handle, CURLOPT_COOKIE, request.cookie.constData());
  // libcurl copies string options, so the temporary range text may go once the call returns.
  if (request.range) curl_easy_setopt(handle, CURLOPT_RANGE, RangeText(*request.range).constData());
  if (!request.accept.isEmpty()) headers.Add("Accept: " + request.accept);
  if (request.noCache) {
    headers.Add("Pragma: no-cache");
    headers.Add("Cache-Control: no-cache");
  }
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  // A per-request size overrides the default set in ApplyConnectionRules, which is why that
  // function must run first.
  if (request.receiveBufferBytes > 0)
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, static_cast<long>(request.receiveBufferBytes));
  // A transfer that stays below 1 byte per second for that many seconds is aborted by libcurl.
  if (request.silenceLimitSeconds > 0) {
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.silenceLimitSeconds));
  }
}

void ApplyConnectionRules(CURL* handle) {
  // Addresses come from outside: nothing but HTTP(S), also after a redirect.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  // Without signals, libcurl cannot use them for timeouts, which is needed when requests run on
  // several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // Proxy CONNECT answers stay out of the header callback, so they are never taken as the answer.
  curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
}

void ApplyCallbacks(CURL* handle, Transfer& transfer) {
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
  // Without this, libcurl never calls the progress function, so tick and the abort check would run
  // only when data arrives.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}

}  // namespace

HttpClient::HttpClient() {
  InitialiseCurlOnce();
  handle_ = curl_easy_init();
}

HttpClient::~HttpClient() { curl_easy_cleanup(handle_); }

HttpResult HttpClient::Perform(const HttpRequest& request, QIODevice* receiveStream,
                               const HttpEvents& events) {
  // The flag is cleared first, so an abort applies to a single Perform.
  abortRequested_ = false;
  curl_easy_reset(handle_);  // keeps the connection cache
  // The transfer, both header lists and the error buffer stay on this frame until
  // curl_easy_perform returns.
  Transfer transfer(handle_, request, receiveStream, events, abortRequested_);
  HeaderList headers;
  HeaderList proxyHeaders;
  char errorText[CURL_ERROR_SIZE] = {};
  ApplyConnectionRules(handle_);
  ApplyRequest(handle_, request, headers);
  ApplyProxy(handle_, request.proxy, proxyHeaders);
  if (request.cookies) {
    curl_easy_setopt(handle_, CURLOPT_SHARE, request.cookies->share());
    curl_easy_setopt(handle_, CURLOPT_COOKIEFILE, "");  // the cookie engine on, no file read
  }
  ApplyCallbacks(handle_, transfer);
  curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorText);

  const CURLcode code = curl_easy_perform(handle_);

  HttpResult result;
  // These values come from the final answer and stay empty when no answer completed.
  result.contentLength = transfer.answer.contentLength();
  result.headerText = transfer.answer.Text();
  result.location = transfer.location;
  char* answered = nullptr;
  curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &answered);
  result.finalUrl = answered;
  // An abort takes precedence over whatever code libcurl returned, even CURLE_OK.
  if (abortRequested_) {
    result.end = HttpEnd::Aborted;
    result.status = 404;  // what callers of this client have always been told
    result.error = QStringLiteral("aborted");
  } else if (code != CURLE_OK) {
    result.end = HttpEnd::Failed;
    // The final answer's status is used only when its headers ended; a failure before that, or
    // during a redirect, reports 0.
    result.status = transfer.headersEnded ? transfer.answer.status() : 0;
    // The stream's refusal is named first, since libcurl would only report a generic write error
    // for it.
    result.error = transfer.streamRefused ? QStringLiteral("the receive stream refused the data")
                   : errorText[0]         ? QString::fromLocal8Bit(errorText)
                                          : QString::fromLatin1(curl_easy_strerror(code));
  } else {
    result.end = HttpEnd::Normal;
    result.status = transfer.answer.status();
  }
  // The error buffer lives on this stack frame, so libcurl must not keep the pointer after Perform
  // returns.
  curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, nullptr);
  // libcurl 7.88 loses the cookie file list on a reset: it is given back now. The jar stays.
  if (request.cookies) curl_easy_setopt(handle_, CURLOPT_COOKIEFILE, nullptr);
  return result;
}

}  // namespace platform
