#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace maker {

// Holds one answer's body to a rate in bytes a second (0: no limit). A connection carries one
// answer at a time, so this holds the connection to the rate too.
class BodyPace {
 public:
  explicit BodyPace(size_t bytesPerSecond) : rate_(bytesPerSecond) {}

  // How many of the `wanted` bytes to send next, after waiting until they are due: the body's
  // bytes never run ahead of the rate since its first piece. A piece is at most what the rate
  // allows in about 50 ms, so a small rate flows evenly instead of in bursts.
  size_t Admit(size_t wanted);

 private:
  size_t rate_;
  size_t admitted_ = 0;
  std::optional<std::chrono::steady_clock::time_point> start_;
};

}  // namespace maker
