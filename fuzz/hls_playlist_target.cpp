// The HLS playlist reader on any bytes a playlist answer could hold, with each segment's
// initialisation vector, as the playlist branch uses them.
#include <cstddef>
#include <cstdint>

#include "engine/pages/text_extract.h"
#include "engine/playlist/hls_playlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const engine::HlsPlaylist playlist = engine::ReadPlaylist(text, "http://127.0.0.1/a/");
  for (const engine::HlsSegment& segment : playlist.segments) {
    if (engine::SegmentIv(segment).size() != 16) __builtin_trap();
    engine::AddressBase(segment.address);
  }
  return 0;
}
