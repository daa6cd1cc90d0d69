#pragma once

#include <QByteArray>
#include <QString>

namespace engine {

// The container a file head shows: ".mp4" (an MP4 brand wins), ".flv", or empty for neither.
QByteArray ContainerOfHead(const QByteArray& head);

// Whether a temporary file of `size` bytes with this head may be resumed: longer than 1,000 bytes
// and FLV or an MP4 brand other than QuickTime's.
bool IsResumableHead(const QByteArray& head, qint64 size);

// Bytes to read from a file for the tests above.
inline constexpr int kHeadLength = 20;

}  // namespace engine
