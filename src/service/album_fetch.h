#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "service/site_settings.h"

namespace service {

// Where the album is asked for and how the requests are signed.
struct AlbumRequest {
  QString serviceBase;  // "http://host:port", no final "/"
  QString salt;
  QString AlbumId;
  QString AlbumFormat;
  QString contact;  // closing line of the error messages
};

// What the start-up window shows while the album is fetched.
struct FetchProgress {
  std::function<void(const QString&)> statusLine;
  std::function<void(const QString&)> detailLine;
};

// The fresh-parse address for a page address and format, signed with `fsn`.
QString ParseRequestAddress(const AlbumRequest& request, const QString& pageAddress,
                            const QString& format);

// The album's answer: the cached page, else the album page (three attempts), else a fresh parse.
// Empty when nothing could be fetched; nothing when the service answered with an error (the user
// has been told and the program is to end).
std::optional<QString> FetchAlbum(const AlbumRequest& request, const FetchProgress& progress);

// The settings of a source site; the defaults when they cannot be fetched.
SiteSettings FetchSiteSettings(const QString& serviceBase, const QString& sourceName);

}  // namespace service
