#include "timeline.h"

#include <algorithm>

namespace media {

namespace {
constexpr AVRational kMicroseconds = {1, AV_TIME_BASE};
}  // namespace

Timeline::Timeline(std::vector<AVRational> outputTimeBases)
    : timeBases_(std::move(outputTimeBases)),
      lastDts_(timeBases_.size(), AV_NOPTS_VALUE),
      step_(timeBases_.size(), 0),
      inputDts_(timeBases_.size(), AV_NOPTS_VALUE) {}

void Timeline::BeginInput(int64_t startTime) {
  start_ = startTime == AV_NOPTS_VALUE ? 0 : startTime;
  end_ = 0;
  std::fill(inputDts_.begin(), inputDts_.end(), AV_NOPTS_VALUE);
}

bool Timeline::Place(AVPacket& packet, AVRational inputTimeBase, int stream) {
  if (packet.pts == AV_NOPTS_VALUE && packet.dts == AV_NOPTS_VALUE) return false;
  if (packet.dts == AV_NOPTS_VALUE) packet.dts = packet.pts;
  if (packet.pts == AV_NOPTS_VALUE) packet.pts = packet.dts;

  // Where this packet ends within its input. FLV gives no duration for some packets; the
  // stream's last step stands in so the next input does not start on top of the last frame.
  const int64_t dts = av_rescale_q(packet.dts, inputTimeBase, kMicroseconds) - start_;
  const int64_t pts = av_rescale_q(packet.pts, inputTimeBase, kMicroseconds) - start_;
  if (inputDts_[stream] != AV_NOPTS_VALUE && dts > inputDts_[stream])
    step_[stream] = dts - inputDts_[stream];
  inputDts_[stream] = dts;
  const int64_t length = packet.duration > 0
                             ? av_rescale_q(packet.duration, inputTimeBase, kMicroseconds)
                             : step_[stream];
  end_ = std::max(end_, std::max(pts, dts) + length);

  const AVRational outputTimeBase = timeBases_[stream];
  const int64_t shift = av_rescale_q(offset_ - start_, kMicroseconds, outputTimeBase);
  packet.dts = av_rescale_q(packet.dts, inputTimeBase, outputTimeBase) + shift;
  packet.pts = av_rescale_q(packet.pts, inputTimeBase, outputTimeBase) + shift;
  packet.duration = av_rescale_q(packet.duration, inputTimeBase, outputTimeBase);
  // Muxers refuse a dts that does not rise; rounding or an input that overlaps its predecessor
  // (encoder priming before its start) can produce one.
  if (lastDts_[stream] != AV_NOPTS_VALUE && packet.dts <= lastDts_[stream]) {
    packet.dts = lastDts_[stream] + 1;
    packet.pts = std::max(packet.pts, packet.dts);
  }
  lastDts_[stream] = packet.dts;
  packet.stream_index = stream;
  packet.pos = -1;
  return true;
}

void Timeline::EndInput() { offset_ += end_; }

}  // namespace media
