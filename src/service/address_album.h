#pragma once

#include <QStringList>
#include <functional>

#include "service/local_album.h"

namespace service {

// An answer written for media addresses (http, https, RTMP; files, playlists, live streams): one
// clip per address, titled by the last part of its path and sourced from its host. Addresses that
// differ only in a trailing number stay clips of their own: nothing is guessed about segments.
// The album is named after the first clip; while `heldByAnother` says a name's folder keeps another
// album's answer ("index" of one playlist and of the next), " (2)", " (3)" … follow the name.
using AlbumNameHeld = std::function<bool(const QString& name, const QByteArray& kept)>;
LocalAlbumRead AlbumOfAddresses(const QStringList& addresses, const AlbumNameHeld& heldByAnother = {});

}  // namespace service
