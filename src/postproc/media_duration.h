#pragma once

#include <QString>
#include <optional>

namespace postproc {

// How long a media file plays, in milliseconds, read from its headers alone: an FLV file's span
// from its first tag's timestamp to its last tag's, an MP4 file's movie header. Nothing when the
// file is neither, is damaged where it is read, or does not say (a fragmented MP4).
std::optional<qint64> MediaDurationMs(const QString& path);

}  // namespace postproc
