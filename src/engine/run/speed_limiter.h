#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <mutex>

namespace engine {

// The speed limit as one budget of bytes that every worker draws from: it fills at the limit and
// holds at most a quarter second of it, so the sum of all transfers keeps to the limit however
// many workers run and however their chunks come. A change of the limit holds at once, also for a
// worker that is waiting.
class SpeedLimiter {
 public:
  // Bytes a second; 0 or less means no limit.
  explicit SpeedLimiter(const std::atomic<qint64>& limit) : limit_(limit) {}

  // Takes what a worker just received. While the budget is spent, waits in short slices (on the
  // application clock) until it has filled again, the limit is lifted or `stopped` holds. True
  // when it waited.
  bool Draw(qint64 bytes, const std::function<bool()>& stopped);

 private:
  void Refill(qint64 rate);

  const std::atomic<qint64>& limit_;
  std::mutex mutex_;
  qint64 budget_ = 0;
  qint64 filledAtMs_ = -1;
};

}  // namespace engine
