#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// The reading of an HLS playlist (m3u8) as it comes from a site: the segment addresses with the
// encryption, byte range and initialisation section that apply to each, or the variant a master
// playlist points at.
namespace engine {

struct HlsEncryption {
  enum class Method { None, Aes128, Unsupported };
  Method method = Method::None;
  QByteArray methodText;         // as the key line gives it, for the log
  QByteArray keyAddress;         // absolute
  std::optional<QByteArray> iv;  // 16 bytes, when the key line gives one
};

// `length` bytes of a resource from byte `offset`.
struct HlsByteRange {
  qint64 length = 0;
  qint64 offset = 0;
};

// The initialisation section of fragmented MP4 segments, written before the first fragment that
// follows it.
struct HlsMap {
  QByteArray address;  // absolute
  std::optional<HlsByteRange> range;
  HlsEncryption encryption;  // the key in force at the map
  qint64 sequence = 0;       // the next segment's number: the vector when the key line gives none
};

struct HlsSegment {
  QByteArray address;  // absolute
  HlsEncryption encryption;
  qint64 sequence = 0;  // the media sequence number: the default initialisation vector
  std::optional<HlsByteRange> range;
  int map = -1;  // index into HlsPlaylist::maps; -1: none
};

struct HlsPlaylist {
  bool isMedia = false;  // holds "#EXTINF": a list of segments, else a master playlist
  QList<HlsSegment> segments;
  QList<HlsMap> maps;
  QByteArray lastVariant;  // the last line that is no tag, made absolute
  // The first tag line that cannot be followed (a map without an address, a range that does not
  // read); empty when there is none.
  QByteArray unreadableTag;
};

// An address of the playlist made absolute: "http://" and "https://" ones stay, one from the root
// takes the playlist's host, any other is put after `base` (the playlist address up to its last
// "/").
QByteArray AbsoluteAddress(const QByteArray& line, const QByteArray& base);

// Reads a playlist fetched from an address with base `base`.
HlsPlaylist ReadPlaylist(const QByteArray& text, const QByteArray& base);

// The 16-byte initialisation vector of a segment: the key line's, else its sequence number.
QByteArray SegmentIv(const HlsSegment& segment);
QByteArray MapIv(const HlsMap& map);

// What tells two segments or two maps apart: the address, and the range when there is one.
QByteArray SegmentIdentity(const HlsSegment& segment);
QByteArray MapIdentity(const HlsMap& map);

}  // namespace engine
