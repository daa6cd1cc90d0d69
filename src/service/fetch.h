#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The helpers behind every request outside the download transfer. Each call has its own HTTP
// client, so they may run on several threads at once. They never show anything; a failure is
// `false`.
namespace service {

// Asked while a fetch runs; true ends it at once as failed (a worker's pause).
using FetchStop = std::function<bool()>;

// A document is never larger: a body past this fails (an endless page must not fill memory).
inline constexpr qint64 kLargestDocument = 16 * 1024 * 1024;

// Fetches the address into memory. `text` gets the body (inflated when gzipped, read as 8-bit text
// up to the first zero byte) of every answer, also of one with another status; it keeps its value
// when the request fails. True for status 200 or 206. An empty agent or referer means none given.
bool FetchText(const QString& address, QString* text, const QByteArray& agent = {},
               const QByteArray& referer = {}, const FetchStop& stop = {});

// Fetches into the file `path`, which is replaced; on failure the file is removed.
bool FetchToFileQuiet(const QString& address, const QString& path, const QByteArray& agent = {});

// Fetches a small file through `path` + ".bc", renamed to `path` on success. An existing `path`
// gives false without a request; after a failure the ".bc" file stays.
bool FetchToTemp(const QByteArray& address, const QString& path, const QByteArray& agent = {});

}  // namespace service
