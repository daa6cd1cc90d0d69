#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace media::flv {

// File layout: a header ("FLV", version, flags, header size), PreviousTagSize0, then tags: an
// 11-byte header, the data, and the tag's size again (PreviousTagSize), all big-endian.
constexpr size_t kFileHeaderSize = 9;
constexpr size_t kTagHeaderSize = 11;
constexpr size_t kTrailerSize = 4;
constexpr uint32_t kMaxDataSize = 0xFFFFFF;  // the 24-bit size field
constexpr uint8_t kAudioTag = 8;
constexpr uint8_t kVideoTag = 9;
constexpr uint8_t kScriptTag = 18;
constexpr uint8_t kHasAudio = 0x04;  // header flags
constexpr uint8_t kHasVideo = 0x01;
// The first data bytes Inspect needs to classify an audio or video tag.
constexpr size_t kInspectSize = 8;

inline uint32_t ReadU24(const uint8_t* p) { return uint32_t(p[0]) << 16 | p[1] << 8 | p[2]; }
inline uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | ReadU24(p + 1); }
inline void WriteU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

struct TagHeader {
  uint8_t type;  // without the filter (encryption) and reserved bits
  uint32_t size;
  uint32_t timestamp;  // milliseconds: 24 bits and 8 extended bits above them
};

inline TagHeader ReadTagHeader(const uint8_t* p) {
  return {uint8_t(p[0] & 0x1F), ReadU24(p + 1), ReadU24(p + 4) | uint32_t(p[7]) << 24};
}

inline void WriteTimestamp(uint8_t* header, uint32_t ms) {
  header[4] = uint8_t(ms >> 16);
  header[5] = uint8_t(ms >> 8);
  header[6] = uint8_t(ms);
  header[7] = uint8_t(ms >> 24);
}

// What an audio or video tag carries.
enum class Role {
  kFrame,   // coded media on the timeline
  kConfig,  // decoder configuration (AVC/HEVC/AAC sequence header)
  kEnd,     // end of sequence
  kOther,   // metadata or command frames, not on the timeline
};

struct AvTag {
  Role role;
  uint32_t codec;             // the FLV codec id, or the FourCC of the extended header
  int32_t compositionOffset;  // pts - dts in ms, for frames that carry one
};

// Classifies an audio or video tag by its first min(size, kInspectSize) data bytes (size > 0).
AvTag InspectAudio(const uint8_t* data, size_t size);
AvTag InspectVideo(const uint8_t* data, size_t size);

// Whether a script tag's data is the onMetaData event.
bool IsOnMetaData(const uint8_t* data, size_t size);

// The joined file's onMetaData data: "duration" and "filesize" to be filled in at the end,
// followed by the first input's simple entries (numbers, booleans, strings) except those that
// describe that one file (its size, keyframe index ...). `source` may be empty.
struct Metadata {
  std::vector<uint8_t> data;
  size_t durationAt;  // offsets in `data` of the two 8-byte doubles
  size_t filesizeAt;
};
Metadata BuildMetadata(const uint8_t* source, size_t size);

// An AMF0 number: a big-endian IEEE double.
void WriteDouble(uint8_t* p, double value);

}  // namespace media::flv
