/*
 * Classifies FLV audio and video tags from their first data bytes and rebuilds the onMetaData
 * script data for a joined file. The AMF0 skipper (SkipValue, SkipEntries and Skip) walks values
 * by their markers without decoding them and returns nullptr on anything truncated, unknown or
 * nested more than 16 levels deep. BuildMetadata relies on it to copy whole entries of the first
 * input verbatim. It writes "duration" first and "filesize" last as zero doubles and reports their
 * offsets, which the caller later fills with WriteDouble.
 */
#include "flv_tags.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace media::flv {

namespace {

// Sign-extends a 24-bit value: 0xFFFFFE has bit 23 set, so 16777214 becomes 16777214 - 16777216 =
// -2.
int32_t ReadS24(const uint8_t* p) {
  const int32_t value = static_cast<int32_t>(ReadU24(p));
  return value & 0x800000 ? value - 0x1000000 : value;
}

// Packs the four characters big-endian so the result compares equal to ReadU32 of the same bytes
// in a tag; the fifth array element is the terminating NUL.
constexpr uint32_t FourCc(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
         uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

// AMF0 value markers.
enum : uint8_t {
  kNumber = 0x00,
  kBoolean = 0x01,
  kString = 0x02,
  kObject = 0x03,
  kNull = 0x05,
  kUndefined = 0x06,
  kReference = 0x07,
  kEcmaArray = 0x08,
  kObjectEnd = 0x09,
  kStrictArray = 0x0A,
  kDate = 0x0B,
  kLongString = 0x0C,
  kUnsupported = 0x0D,
  kXml = 0x0F,
  kTypedObject = 0x10,
};

// Entries that are true only of the file they come from.
bool DescribesOneFile(std::string_view key) {
  // A key matches only when it equals an entry exactly, case included.
  static constexpr std::string_view kKeys[] = {"duration",
                                               "filesize",
                                               "datasize",
                                               "videosize",
                                               "audiosize",
                                               "lasttimestamp",
                                               "lastkeyframetimestamp",
                                               "lastkeyframelocation",
                                               "hasKeyframes",
                                               "canSeekToEnd",
                                               "keyframes",
                                               "times",
                                               "filepositions"};
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// Declared ahead because SkipEntries and SkipValue call each other.
const uint8_t* SkipValue(const uint8_t* p, const uint8_t* end, int depth);

// Object entries up to and including the end marker; nullptr when malformed.
const uint8_t* SkipEntries(const uint8_t* p, const uint8_t* end, int depth) {
  // Each entry needs at least its 2-byte key length; running out of bytes before the end marker
  // means a truncated object, hence nullptr.
  while (end - p >= 2) {
    const size_t keySize = size_t(p[0]) << 8 | p[1];
    p += 2;
    // The end marker is an empty key followed by the object-end byte; an empty key followed by
    // anything else is skipped as an ordinary entry.
    if (keySize == 0 && p < end && *p == kObjectEnd) return p + 1;
    if (size_t(end - p) < keySize) return nullptr;
    p = SkipValue(p + keySize, end, depth);
    if (!p) return nullptr;
  }
  return nullptr;
}

// Bounds-checked advance for p not past end: nullptr when fewer than `size` bytes remain, so
// callers can return it directly.
const uint8_t* Skip(const uint8_t* p, const uint8_t* end, size_t size) {
  return size_t(end - p) >= size ? p + size : nullptr;
}

const uint8_t* SkipValue(const uint8_t* p, const uint8_t* end, int depth) {
  // The depth limit bounds the recursion through nested objects and arrays; deeper input fails
  // like malformed input.
  if (p >= end || depth > 16) return nullptr;
  const uint8_t marker = *p++;
  switch (marker) {
    case kNumber:
      return Skip(p, end, 8);
    case kBoolean:
      return Skip(p, end, 1);
    case kString:
      if (end - p < 2) return nullptr;
      // A 16-bit big-endian length, then that many bytes.
      return Skip(p + 2, end, size_t(p[0]) << 8 | p[1]);
    case kLongString:
    case kXml:
      if (end - p < 4) return nullptr;
      // Same as a string but with a 32-bit length.
      return Skip(p + 4, end, ReadU32(p));
    case kNull:
    case kUndefined:
    case kUnsupported:
      // These markers carry no payload.
      return p;
    case kReference:
      return Skip(p, end, 2);
    case kDate:
      // An 8-byte double plus a 2-byte time zone.
      return Skip(p, end, 10);
    case kObject:
      return SkipEntries(p, end, depth + 1);
    case kEcmaArray:
      if (end - p < 4) return nullptr;
      // The ECMA array's 32-bit count is not trusted; its entries end with the same end marker as
      // an object.
      return SkipEntries(p + 4, end, depth + 1);
    case kTypedObject:
      if (end - p < 2) return nullptr;
      p = Skip(p + 2, end, size_t(p[0]) << 8 | p[1]);
      // A typed object is a class name (16-bit length) followed by ordinary object entries.
      return p ? SkipEntries(p, end, depth + 1) : nullptr;
    case kStrictArray: {
      if (end - p < 4) return nullptr;
      // A strict array holds `count` values without keys and no end marker; the loop stops at the
      // first failure, leaving p nullptr.
      uint32_t count = ReadU32(p);
      p += 4;
      while (count-- > 0 && p) p = SkipValue(p, end, depth + 1);
      return p;
    }
    default:
      // Markers not listed above make the whole walk fail.
      return nullptr;
  }
}

// The event name as the script tag's first AMF0 value, marker and 2-byte length included; sizeof
// counts the embedded zero byte, and the minus 1 drops only the terminating NUL.
constexpr char kOnMetaData[] = "\x02\x00\x0AonMetaData";
constexpr size_t kOnMetaDataSize = sizeof kOnMetaData - 1;

// AMF0 keys carry a 16-bit length, so a key must stay under 65536 bytes.
void PutKey(std::vector<uint8_t>& out, std::string_view key) {
  out.push_back(uint8_t(key.size() >> 8));
  out.push_back(uint8_t(key.size()));
  out.insert(out.end(), key.begin(), key.end());
}

// Appends a number entry with a zero value; returns the value's offset.
size_t PutNumber(std::vector<uint8_t>& out, std::string_view key) {
  PutKey(out, key);
  out.push_back(kNumber);
  // Eight zero bytes reserve the double, patched in place once the value is known.
  out.resize(out.size() + 8);
  return out.size() - 8;
}

}  // namespace

// Reads data[0] without checking, relying on size > 0.
AvTag InspectAudio(const uint8_t* data, size_t size) {
  const uint8_t format = data[0] >> 4;
  if (format == 9) {  // extended header: packet type and FourCC
    // With fewer than 5 bytes the FourCC cannot be read and the codec is reported as 0.
    const uint32_t fourcc = size >= 5 ? ReadU32(data + 1) : 0;
    // In the extended header the low nibble of the first byte is the packet type.
    switch (data[0] & 0x0F) {
      case 0:  // sequence start
      case 4:  // multichannel configuration
        return {Role::kConfig, fourcc, 0};
      case 2:
        return {Role::kEnd, fourcc, 0};
      default:
        return {Role::kFrame, fourcc, 0};
    }
  }
  // Legacy header: the codec is the 4-bit format, and a tag shorter than 2 bytes always counts as
  // a frame.
  const bool aacConfig = format == 10 && size >= 2 && data[1] == 0;
  return {aacConfig ? Role::kConfig : Role::kFrame, format, 0};
}

AvTag InspectVideo(const uint8_t* data, size_t size) {
  // Bits 4 to 6 are the frame type; bit 7 selects the extended header.
  const uint8_t frameType = (data[0] >> 4) & 0x07;
  if (data[0] & 0x80) {  // extended header: packet type and FourCC
    const uint32_t fourcc = size >= 5 ? ReadU32(data + 1) : 0;
    switch (data[0] & 0x0F) {
      case 0:  // sequence start
      case 5:  // MPEG-2 TS sequence start
        return {Role::kConfig, fourcc, 0};
      case 2:
        return {Role::kEnd, fourcc, 0};
      case 4:  // metadata
        return {Role::kOther, fourcc, 0};
      case 1: {  // coded frames; AVC and HEVC carry a composition time
        const bool withOffset = fourcc == FourCc("avc1") || fourcc == FourCc("hvc1");
        // The composition offset follows the first byte and the FourCC (bytes 5 to 7), so it needs
        // size >= 8; otherwise 0.
        return {frameType == 5 ? Role::kOther : Role::kFrame, fourcc,
                withOffset && size >= 8 ? ReadS24(data + 5) : 0};
      }
      default:
        return {frameType == 5 ? Role::kOther : Role::kFrame, fourcc, 0};
    }
  }
  const uint8_t codec = data[0] & 0x0F;
  if (frameType == 5) return {Role::kOther, codec, 0};  // video info or command frame
  // Legacy AVC/HEVC: data[1] is the packet type and bytes 2 to 4 the composition offset.
  if ((codec == 7 || codec == 12) && size >= 2) {       // AVC, HEVC
    if (data[1] == 0) return {Role::kConfig, codec, 0};
    if (data[1] == 2) return {Role::kEnd, codec, 0};
    return {Role::kFrame, codec, size >= 5 ? ReadS24(data + 2) : 0};
  }
  return {Role::kFrame, codec, 0};
}

bool IsOnMetaData(const uint8_t* data, size_t size) {
  return size >= kOnMetaDataSize && std::memcmp(data, kOnMetaData, kOnMetaDataSize) == 0;
}

Metadata BuildMetadata(const uint8_t* source, size_t size) {
  Metadata metadata;
  std::vector<uint8_t>& out = metadata.data;
  // The data starts with the event name, then the ECMA array marker and 4 bytes reserved for the
  // entry count.
  out.assign(kOnMetaData, kOnMetaData + kOnMetaDataSize);
  out.push_back(kEcmaArray);
  const size_t countAt = out.size();
  out.resize(out.size() + 4);
  metadata.durationAt = PutNumber(out, "duration");
  // Counts the "duration" entry already written.
  uint32_t count = 1;

  // The first input's entries up to the first that cannot be read.
  if (source && IsOnMetaData(source, size) && size > kOnMetaDataSize) {
    const uint8_t* end = source + size;
    const uint8_t* p = source + kOnMetaDataSize;
    // size > kOnMetaDataSize guarantees this value marker byte exists.
    const uint8_t marker = *p++;
    // The source's own count is skipped; entries are recounted as they are copied.
    if (marker == kEcmaArray) p = Skip(p, end, 4);
    // Any other value after the name means no entries are copied.
    if (marker != kEcmaArray && marker != kObject) p = nullptr;
    while (p && end - p >= 3) {
      const size_t keySize = size_t(p[0]) << 8 | p[1];
      // Stops at the end marker (empty key) or when the key plus one value byte does not fit: with
      // 3 bytes left and keySize 1, end - p - 2 = 1 < 2, so it breaks.
      if (keySize == 0 || size_t(end - p - 2) < keySize + 1) break;
      const std::string_view key(reinterpret_cast<const char*>(p + 2), keySize);
      const uint8_t* value = p + 2 + keySize;
      const uint8_t* next = SkipValue(value, end, 0);
      if (!next) break;
      // Only scalar values are kept; objects, arrays and dates are passed over, so each copied
      // range (key length, key, value) stands on its own.
      if ((*value == kNumber || *value == kBoolean || *value == kString) &&
          !DescribesOneFile(key)) {
        out.insert(out.end(), p, next);
        ++count;
      }
      p = next;
    }
  }
  metadata.filesizeAt = PutNumber(out, "filesize");
  ++count;
  // Entry count: duration, the copied entries, filesize; 3 copied entries give 5.
  WriteU32(out.data() + countAt, count);
  // An empty key and the object-end marker close the ECMA array.
  out.insert(out.end(), {0, 0, kObjectEnd});
  return metadata;
}

void WriteDouble(uint8_t* p, double value) {
  // Writes the IEEE bits big-endian in two 32-bit halves, whatever the host's byte order.
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  WriteU32(p, uint32_t(bits >> 32));
  WriteU32(p + 4, uint32_t(bits));
}

}  // namespace media::flv
