/*
 * Fetches pages for the resolvers and probes the total size behind a byte range. FetchPage fills
 * service FetchOptions from the worker's cookies, picks a default user agent by page variant when
 * none is given, and returns the body together with whether the service accepted the reply.
 * ProbeRangeTotal sends a HEAD request with a byte range and reads the total from the matching
 * Content-Range header, giving -1 for any failure.
 */
#include "engine/pages/page_fetch.h"

#include "platform/http/cookie_jar.h"
#include "platform/http/http_client.h"
#include "service/address_escaping.h"
#include "service/proxy_settings.h"

namespace engine {
namespace {

constexpr char kPlaylistAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/86.0.4240.75 Safari/537.36";
constexpr char kGeneralAgent[] = "Mozilla/5.0 (MSIE 9.0; Windows NT 6.1; Trident/5.0)";
constexpr char kGeckoAgent[] = "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:26.0) Gecko/20100101";
constexpr int kProbeSilenceSeconds = 30;

QByteArray DefaultAgent(PageVariant variant) {
  switch (variant) {
    case PageVariant::Playlist:
      return kPlaylistAgent;
    case PageVariant::Aikechen:
      return kGeckoAgent;
    case PageVariant::General:
      break;
  }
  return kGeneralAgent;
}

}  // namespace

QByteArray WorkerCookies::PlainCookie() const {
  // The plain cookie text is used only when there is no jar or the jar is empty, so a filled jar
  // replaces it.
  return !jar || jar->IsEmpty() ? taskCookie : QByteArray();
}

bool FetchPage(const QByteArray& address, QByteArray* text, const QByteArray& referer,
               const QByteArray& agent, PageVariant variant, const WorkerCookies& cookies,
               const service::FetchStop& stop, service::BodyForm form) {
  service::FetchOptions options;
  options.agent = agent.trimmed().isEmpty() ? DefaultAgent(variant) : agent;
  options.referer = referer;
  options.cookies = cookies.jar;
  options.cookie = cookies.PlainCookie();
  // Only the Aikechen variant asks for the proxy connection value to be omitted.
  options.connectionValue = variant == PageVariant::Aikechen ? service::ProxyConnectionValue::Omit
                                                             : service::ProxyConnectionValue::Include;
  options.stop = stop;
  options.form = form;
  service::FetchedBytes fetched = service::FetchBytes(address, options);
  // text is left unchanged when no body came back; the return value still reports whether the
  // reply was accepted.
  if (fetched.body) *text = std::move(*fetched.body);
  return fetched.accepted;
}

qint64 ProbeRangeTotal(const QByteArray& address, qint64 rangeStart, qint64 rangeEnd,
                       const QByteArray& agent, const QByteArray& referer,
                       const QByteArray& cookie) {
  const std::optional<QByteArray> normalised = service::NormaliseAddress(address);
  // An address the service cannot normalise gives -1 without any request being sent.
  if (!normalised) return -1;
  platform::HttpRequest request;
  request.method = platform::HttpMethod::Head;
  request.url = *normalised;
  // Without an agent, the probe always uses the Gecko agent rather than a variant default.
  request.userAgent = agent.trimmed().isEmpty() ? QByteArray(kGeckoAgent) : agent;
  request.referer = referer;
  request.cookie = cookie;
  request.range = platform::HttpRange{rangeStart, rangeEnd};
  request.silenceLimitSeconds = kProbeSilenceSeconds;
  request.proxy = service::ProxyForRequest(service::CurrentProxySettings(),
                                           service::ProxyConnectionValue::Include);
  platform::HttpClient client;
  const platform::HttpResult answer = client.Perform(request, nullptr);
  // Any abnormal end of the request, a timeout after 30 silent seconds included, gives -1.
  if (answer.end != platform::HttpEnd::Normal) return -1;
  // The header must echo exactly the range asked for: with 0 and 999, only "Content-Range: bytes
  // 0-999/" matches, and the digits after the slash are the total.
  const QByteArray marker = "Content-Range: bytes " + QByteArray::number(rangeStart) + '-' +
                            QByteArray::number(rangeEnd) + '/';
  for (const QByteArray& line : answer.headerText.split('\n')) {
    const qsizetype at = line.indexOf(marker);
    if (at < 0) continue;
    bool number = false;
    const qint64 total = line.mid(at + marker.size()).trimmed().toLongLong(&number);
    // The first matching line decides; non-numeric text after the slash, such as "*", gives -1.
    return number ? total : -1;
  }
  return -1;
}

}  // namespace engine
