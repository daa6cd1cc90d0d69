#pragma once

#include <cstdint>
#include <vector>

#include "libav.h"

namespace media {

// Continues timestamps across joined inputs: every input is moved to start where the previous
// ones ended, so the output plays through and lasts as long as the inputs together. One offset
// serves all streams of an input, which keeps audio and video of each input in step.
class Timeline {
 public:
  explicit Timeline(std::vector<AVRational> outputTimeBases);

  // Starts the next input; `startTime` is its start in AV_TIME_BASE units, or AV_NOPTS_VALUE.
  void BeginInput(int64_t startTime);

  // Moves a packet of the current input onto the joined timeline of output stream `stream`, in
  // that stream's time base. Returns false for a packet without any timestamp, to be left out.
  bool Place(AVPacket& packet, AVRational inputTimeBase, int stream);

  // Ends the current input at the furthest end of its packets.
  void EndInput();

 private:
  std::vector<AVRational> timeBases_;
  std::vector<int64_t> lastDts_;  // per output stream, in its time base
  std::vector<int64_t> step_;  // per output stream: its last dts step, for packets without duration
  std::vector<int64_t> inputDts_;  // per output stream: last dts within the current input
  int64_t offset_ = 0;             // where the current input begins on the joined timeline
  int64_t start_ = 0;              // the current input's own start
  int64_t end_ = 0;                // the current input's furthest packet end, relative to start_
};

}  // namespace media
