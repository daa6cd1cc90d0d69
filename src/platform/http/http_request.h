#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace platform {

class CookieJar;

enum class HttpMethod { Get, Head };
enum class HttpVersion { Http10, Http11 };

// Bytes `from` to `to`, both included; `to` < 0 asks for everything from `from` to the end.
struct HttpRange {
  qint64 from = 0;
  qint64 to = -1;
};

// Values are handed to libcurl as they are; an empty user sends no credentials.
struct HttpProxy {
  QByteArray host;
  QByteArray port;
  QByteArray user;
  QByteArray password;
  QByteArray connection;  // the Proxy-Connection header; empty sends none
};

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  QByteArray url;
  HttpVersion version = HttpVersion::Http11;
  QByteArray userAgent;  // empty: no User-Agent header
  QByteArray referer;    // empty: none
  QByteArray cookie;     // empty: none
  CookieJar* cookies = nullptr;  // a jar that keeps what the answer sets and adds what it holds
  QByteArray accept;     // empty: libcurl's "*/*"
  std::optional<HttpRange> range;
  bool noCache = false;
  std::optional<HttpProxy> proxy;  // none: a direct connection, whatever the environment says
  // Above 0: the request fails once this many seconds pass with (almost) no byte received.
  int silenceLimitSeconds = 0;
  // Above 0: the body comes in chunks of at most this many bytes.
  qint64 receiveBufferBytes = 0;
};

}  // namespace platform
