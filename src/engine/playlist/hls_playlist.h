#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// The reading of an HLS playlist (m3u8) as it comes from a site: the segment addresses with the
// encryption that applies to each, or the variant a master playlist points at.
namespace engine {

struct HlsEncryption {
  enum class Method { None, Aes128, Unsupported };
  Method method = Method::None;
  QByteArray methodText;           // as the key line gives it, for the log
  QByteArray keyAddress;           // absolute
  std::optional<QByteArray> iv;    // 16 bytes, when the key line gives one
};

struct HlsSegment {
  QByteArray address;  // absolute
  HlsEncryption encryption;
  qint64 sequence = 0;  // the media sequence number: the default initialisation vector
};

struct HlsPlaylist {
  bool isMedia = false;  // holds "#EXTINF": a list of segments, else a master playlist
  QList<HlsSegment> segments;
  QByteArray lastVariant;  // the last line that is no tag, made absolute
};

// An address of the playlist made absolute: "http://" and "https://" ones stay, one from the root
// takes the playlist's host, any other is put after `base` (the playlist address up to its last
// "/").
QByteArray AbsoluteAddress(const QByteArray& line, const QByteArray& base);

// Reads a playlist fetched from an address with base `base`.
HlsPlaylist ReadPlaylist(const QByteArray& text, const QByteArray& base);

// The 16-byte initialisation vector of a segment: the key line's, else its sequence number.
QByteArray SegmentIv(const HlsSegment& segment);

}  // namespace engine
