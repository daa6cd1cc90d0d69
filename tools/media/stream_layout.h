#pragma once

#include <string>
#include <vector>

#include "libav.h"

namespace media {

// The output's streams: the audio and video streams of the first input, in its order. Later
// inputs are matched to them by kind and position (their first video to the first video ...),
// since stream copy cannot mix codecs within one output stream.
class StreamLayout {
 public:
  // Adds one output stream per audio or video stream of `first`; throws MediaError when there is
  // none or when the output format cannot hold one of them.
  StreamLayout(const AVFormatContext& first, AVFormatContext& output, const std::string& name);

  // The output stream of every stream of `input`, -1 for streams left out. Throws MediaError when
  // nothing matches or a matched stream's codec differs from the first input's.
  std::vector<int> Map(const AVFormatContext& input, const std::string& name) const;

 private:
  struct Slot {
    AVMediaType kind;
    int rank;  // position among the first input's streams of this kind
    AVCodecID codec;
  };
  std::vector<Slot> slots_;
};

}  // namespace media
