#pragma once

#include <memory>

#include "libav.h"

namespace media {

struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

// Closes the output's file (when the format writes one) and frees the context.
struct OutputCloser {
  void operator()(AVFormatContext* context) const {
    if (context->oformat && !(context->oformat->flags & AVFMT_NOFILE)) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};

struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

}  // namespace media
