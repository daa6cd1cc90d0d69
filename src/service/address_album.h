#pragma once

#include <QStringList>

#include "service/local_album.h"

namespace service {

// An answer written for media addresses (http, https, RTMP; files, playlists, live streams): one
// clip per address, titled by the last part of its path and sourced from its host. Addresses that
// differ only in a trailing number stay clips of their own: nothing is guessed about segments.
LocalAlbumRead AlbumOfAddresses(const QStringList& addresses);

}  // namespace service
