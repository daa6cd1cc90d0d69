/*
 * Parses an m3u8 text in one pass over its lines, carrying running state: the key in force, the
 * media sequence counter, the latest map's index and a byte range waiting for the next address
 * line. Each address line becomes a segment stamped with that state, so a tag applies only to
 * lines after it. Helpers read attribute lists, ranges and key lines; Iv derives vectors, and the
 * identity functions join address and range.
 */
#include "engine/playlist/hls_playlist.h"

#include <algorithm>
#include <cctype>

#include "engine/playlist/aes_values.h"
#include "platform/http/response_head.h"

namespace engine {
namespace {

constexpr int kIvLength = 16;

QByteArray Trimmed(const QByteArray& text) { return text.trimmed(); }

bool IsDigits(const QByteArray& text) {
  // At most 16 digits keeps toLongLong clear of qint64 overflow.
  return !text.isEmpty() && text.size() <= 16 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A range as a tag gives it: "<length>[@<offset>]".
struct RangeLine {
  qint64 length = 0;
  qint64 offset = -1;  // none given
};

// Nothing when it does not read or the range is beyond belief.
std::optional<RangeLine> ReadRange(const QByteArray& text) {
  // "1000@200" reads as 1000 bytes from 200; "1000" leaves the offset at -1 for ReadPlaylist to
  // fill. Zero lengths and values above platform::kLargestLength are refused.
  const qsizetype at = text.indexOf('@');
  const QByteArray length = at < 0 ? text : text.left(at);
  const QByteArray offset = at < 0 ? QByteArray() : text.mid(at + 1);
  if (!IsDigits(length) || (at >= 0 && !IsDigits(offset))) return std::nullopt;
  RangeLine range{length.toLongLong(), at < 0 ? -1 : offset.toLongLong()};
  if (range.length <= 0 || range.length > platform::kLargestLength ||
      range.offset > platform::kLargestLength)
    return std::nullopt;
  return range;
}

QByteArray RangeText(const std::optional<HlsByteRange>& range) {
  if (!range) return {};
  // A range of 1000 bytes from 200 gives " 200+1000".
  return " " + QByteArray::number(range->offset) + "+" + QByteArray::number(range->length);
}

// The value of `name` in an attribute list such as METHOD=AES-128,URI="k.bin",IV=0x00…
QByteArray Attribute(const QByteArray& list, const QByteArray& name) {
  qsizetype at = 0;
  while (at < list.size()) {
    const qsizetype equals = list.indexOf('=', at);
    if (equals < 0) break;
    const QByteArray key = list.mid(at, equals - at).trimmed();
    qsizetype valueFrom = equals + 1;
    qsizetype valueEnd;
    QByteArray value;
    // A quoted value may hold commas; after its closing quote the scan skips to the next comma.
    // Keys are compared exactly, so case matters: in URI="k,1.bin",IV=0x1 the URI is "k,1.bin".
    if (valueFrom < list.size() && list[valueFrom] == '"') {
      valueEnd = list.indexOf('"', valueFrom + 1);
      if (valueEnd < 0) valueEnd = list.size();
      value = list.mid(valueFrom + 1, valueEnd - valueFrom - 1);
      valueEnd = list.indexOf(',', valueEnd);
    } else {
      valueEnd = list.indexOf(',', valueFrom);
      value = list.mid(valueFrom, valueEnd < 0 ? -1 : valueEnd - valueFrom).trimmed();
    }
    if (key == name) return value;
    if (valueEnd < 0) break;
    at = valueEnd + 1;
  }
  return {};
}

HlsEncryption ReadKeyLine(const QByteArray& attributes, const QByteArray& base) {
  HlsEncryption encryption;
  encryption.methodText = Attribute(attributes, "METHOD");
  if (encryption.methodText == "NONE") return encryption;
  // A missing METHOD leaves the text empty, which is not "NONE" and so counts as Unsupported.
  encryption.method = encryption.methodText == "AES-128" ? HlsEncryption::Method::Aes128
                                                         : HlsEncryption::Method::Unsupported;
  const QByteArray uri = Attribute(attributes, "URI");
  if (!uri.isEmpty()) encryption.keyAddress = AbsoluteAddress(uri, base);
  const QByteArray iv = Attribute(attributes, "IV");
  if (iv.isEmpty()) return encryption;
  const QByteArray digits = iv.startsWith("0x") || iv.startsWith("0X") ? iv.mid(2) : QByteArray();
  const bool hex =
      !digits.isEmpty() && digits.size() <= 2 * kIvLength &&
      std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(uchar(c)); });
  if (hex) {
    // Up to 32 hex digits are left-padded with zeros to 32, giving 16 bytes: "0x1" becomes fifteen
    // zero bytes and then 0x01.
    encryption.iv = HexToBytes(QByteArray(2 * kIvLength - digits.size(), '0') + digits);
  } else {
    // A vector that cannot be read would spoil the start of every segment.
    encryption.method = HlsEncryption::Method::Unsupported;
    // Only 64 characters of the bad value go into the log text.
    encryption.methodText += ",IV=" + iv.left(64);
  }
  return encryption;
}

QByteArray Iv(const HlsEncryption& encryption, qint64 sequence) {
  if (encryption.iv) return *encryption.iv;
  QByteArray iv(kIvLength, '\0');
  quint64 number = static_cast<quint64>(sequence);
  // With no vector given, the sequence number fills the last 8 bytes big-endian: 258 gives 0x01
  // and 0x02 in the final two bytes, zeros before.
  for (int i = kIvLength - 1; i >= kIvLength - 8; --i) {
    iv[i] = static_cast<char>(number & 0xff);
    number >>= 8;
  }
  return iv;
}

}  // namespace

QByteArray AbsoluteAddress(const QByteArray& line, const QByteArray& base) {
  const QByteArray lower = line.left(8).toLower();
  if (lower.startsWith("http://") || lower.startsWith("https://")) return line;
  if (line.startsWith('/')) {
    const qsizetype hostFrom = base.indexOf("://");
    const qsizetype path = hostFrom < 0 ? -1 : base.indexOf('/', hostFrom + 3);
    return (path < 0 ? base : base.left(path)) + line;
  }
  return base + line;
}

HlsPlaylist ReadPlaylist(const QByteArray& text, const QByteArray& base) {
  HlsPlaylist playlist;
  HlsEncryption encryption;
  qint64 sequence = 0;
  int map = -1;
  std::optional<RangeLine> pendingRange;
  const auto unreadable = [&playlist](const QByteArray& line) {
    if (playlist.unreadableTag.isEmpty()) playlist.unreadableTag = line.left(200);
  };
  QByteArray normalised = text;
  // CRLF becomes two line breaks; the empty line between them is skipped below.
  normalised.replace('\r', '\n');
  for (const QByteArray& raw : normalised.split('\n')) {
    const QByteArray line = Trimmed(raw);
    if (line.isEmpty()) continue;
    if (line.startsWith('#')) {
      if (line.startsWith("#EXTINF")) {
        playlist.isMedia = true;
      } else if (line.startsWith("#EXT-X-MEDIA-SEQUENCE:")) {
        bool number = false;
        // 22 is the tag's length; a value that does not read, or is negative, keeps the previous
        // counter.
        const qint64 first = line.mid(22).trimmed().toLongLong(&number);
        if (number && first >= 0) sequence = first;
      } else if (line.startsWith("#EXT-X-KEY:")) {
        // Replaces the key for every later segment and map until the next key line.
        encryption = ReadKeyLine(line.mid(11), base);
      } else if (line.startsWith("#EXT-X-BYTERANGE:")) {
        // A bad range also clears any pending one, so the next segment gets none; only the first
        // bad tag is recorded.
        pendingRange = ReadRange(line.mid(17).trimmed());
        if (!pendingRange) unreadable(line);
      } else if (line.startsWith("#EXT-X-MAP:")) {
        const QByteArray uri = Attribute(line.mid(11), "URI");
        const QByteArray rangeText = Attribute(line.mid(11), "BYTERANGE");
        const auto range = rangeText.isEmpty() ? std::nullopt : ReadRange(rangeText);
        if (uri.isEmpty() || (!rangeText.isEmpty() && !range)) {
          unreadable(line);
          continue;
        }
        HlsMap section{AbsoluteAddress(uri, base), std::nullopt, encryption, sequence};
        // A map range without an offset starts at 0; maps never continue a previous range.
        if (range) section.range = HlsByteRange{range->length, std::max<qint64>(range->offset, 0)};
        playlist.maps.append(section);
        // Every later segment points to this map until another map line appears.
        map = static_cast<int>(playlist.maps.size() - 1);
      }
      continue;
    }
    const QByteArray address = AbsoluteAddress(line, base);
    HlsSegment segment{address, encryption, sequence++, std::nullopt, map};
    if (pendingRange) {
      // Without an offset the range goes on after the previous one of the same resource.
      const HlsSegment* previous =
          playlist.segments.isEmpty() ? nullptr : &playlist.segments.last();
      // After a segment of the same address holding 1000 bytes from 0, "#EXT-X-BYTERANGE:500"
      // gives 500 bytes from 1000; any other previous segment gives offset 0.
      const qint64 after = previous && previous->range && previous->address == address
                               ? previous->range->offset + previous->range->length
                               : 0;
      segment.range =
          HlsByteRange{pendingRange->length, pendingRange->offset < 0 ? after : pendingRange->offset};
      pendingRange.reset();
    }
    playlist.segments.append(segment);
    // In a master playlist this ends as the last variant listed.
    playlist.lastVariant = address;
  }
  return playlist;
}

QByteArray SegmentIv(const HlsSegment& segment) { return Iv(segment.encryption, segment.sequence); }

QByteArray MapIv(const HlsMap& map) { return Iv(map.encryption, map.sequence); }

QByteArray SegmentIdentity(const HlsSegment& segment) {
  return segment.address + RangeText(segment.range);
}

QByteArray MapIdentity(const HlsMap& map) { return map.address + RangeText(map.range); }

}  // namespace engine
