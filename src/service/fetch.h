#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "service/proxy_settings.h"

namespace platform {
class CookieJar;
}

// The helpers behind every request outside the download transfer. Each call has its own HTTP
// client, so they may run on several threads at once. They never show anything; a failure is
// `false`.
namespace service {

// Asked while a fetch runs; true ends it at once as failed (a worker's pause).
using FetchStop = std::function<bool()>;

// A document is never larger: a body past this fails (an endless page must not fill memory).
inline constexpr qint64 kLargestDocument = 16 * 1024 * 1024;

// Whether a gzipped body is inflated; a body that must stay as sent (a key) is taken raw.
enum class BodyForm { Inflated, Raw };

// How a document fetch asks.
struct FetchOptions {
  QByteArray agent;    // empty: the standard agent
  QByteArray referer;  // empty: none
  QByteArray cookie;   // empty: none
  platform::CookieJar* cookies = nullptr;
  ProxyConnectionValue connectionValue = ProxyConnectionValue::Include;
  FetchStop stop;
  BodyForm form = BodyForm::Inflated;
};

struct FetchedBytes {
  bool accepted = false;            // status 200 or 206
  std::optional<QByteArray> body;   // inflated when gzipped (unless raw); of every answer that came whole
};
// Fetches the address into memory.
FetchedBytes FetchBytes(const QByteArray& address, const FetchOptions& options);

// Fetches the address into memory. `text` gets the body (inflated when gzipped, read as 8-bit text
// up to the first zero byte) of every answer, also of one with another status; it keeps its value
// when the request fails. True for status 200 or 206. An empty agent or referer means none given.
bool FetchText(const QString& address, QString* text, const QByteArray& agent = {},
               const QByteArray& referer = {}, const FetchStop& stop = {});

// Fetches into the file `path`, which is replaced; on failure the file is removed.
bool FetchToFileQuiet(const QString& address, const QString& path, const QByteArray& agent = {});

// Fetches a small file (a document, at most kLargestDocument) through `path` + ".bc", renamed to
// `path` on success. An existing `path` gives false without a request; after a failure the ".bc"
// file stays.
bool FetchToTemp(const QByteArray& address, const QString& path, const QByteArray& agent = {});

}  // namespace service
