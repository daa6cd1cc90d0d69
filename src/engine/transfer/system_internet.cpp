/*
 * Asks a server for the head of its answer to a GET, using libcurl, and stops once the body
 * begins. Curl follows up to ten http or https redirects. One Exchange is handed to the header and
 * progress callbacks: the header callback collects the head lines, and the progress callback asks
 * the caller's `keepGoing` whether to continue. A body cut short by `OnBody` still counts as an
 * answer when a status line was read.
 */
#include "engine/transfer/system_internet.h"

#include <curl/curl.h>

#include <memory>

#include "platform/http/response_head.h"

namespace engine {
namespace {

// Once this count is passed, curl_easy_perform fails, and no answer is returned.
constexpr long kMaxRedirects = 10;

// Shared by both callbacks through their user pointers; `keepGoing` points at the caller's
// function, which outlives the perform call.
struct Exchange {
  platform::ResponseHead head;
  const std::function<bool()>* keepGoing = nullptr;
};

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  // Each call carries one header line of size*count bytes with its line ending; trimming turns the
  // blank line that ends a head into an empty line, which is skipped.
  const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
  if (line.startsWith("HTTP/"))
    exchange->head = platform::ResponseHead(line);  // a redirect's head is replaced by the next
  else if (!line.isEmpty())
    exchange->head.AddLine(line);
  // Any other count would make libcurl end the transfer with a write error.
  return size * count;
}

// The head is all that is wanted: the body's first bytes end the request.
size_t OnBody(char*, size_t, size_t, void*) { return 0; }

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* exchange = static_cast<Exchange*>(user);
  // A nonzero return makes libcurl abort the transfer, so the result is nothing.
  return (*exchange->keepGoing)() ? 0 : 1;
}

}  // namespace

std::optional<SystemAnswer> SystemInternetHead(const QByteArray& address, const QByteArray& agent,
                                               const std::function<bool()>& keepGoing) {
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(),
                                                                   curl_easy_cleanup);
  // curl_easy_init gives null when libcurl cannot make a handle.
  if (!handle) return std::nullopt;
  CURL* curl = handle.get();
  Exchange exchange;
  exchange.keepGoing = &keepGoing;
  curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  curl_easy_setopt(curl, CURLOPT_URL, address.constData());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
  // The progress callback only runs while this is 0.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  const CURLcode code = curl_easy_perform(curl);
  // The header list must stay alive until perform has returned.
  curl_slist_free_all(headers);
  // A body cut short on purpose still leaves a complete head.
  if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && exchange.head.status() != 0))
    return std::nullopt;
  // The status and length are taken from the last head read, so after redirects they are the final
  // server's.
  return SystemAnswer{exchange.head.status(), exchange.head.contentLength()};
}

}  // namespace engine
