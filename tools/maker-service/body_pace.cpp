/*
 * Paces one body to a set number of bytes a second. Each call hands out a piece and sleeps until
 * the total handed out since the first piece is due. A rate of 0 returns the whole wanted count at
 * once, with no wait.
 */
#include "body_pace.h"

#include <algorithm>
#include <thread>

namespace maker {
namespace {

// Twenty pieces a second means each piece covers about 50 ms of the rate.
constexpr size_t kPiecesPerSecond = 20;

}  // namespace

size_t BodyPace::Admit(size_t wanted) {
  if (rate_ == 0) return wanted;
  // At 1000 bytes a second a piece is 50 bytes. At 10 bytes a second the division gives 0, so the
  // floor of 1 byte applies.
  const size_t count = std::min(wanted, std::max<size_t>(1, rate_ / kPiecesPerSecond));
  if (!start_) start_ = std::chrono::steady_clock::now();
  admitted_ += count;
  // After 150 bytes at 1000 bytes a second, the sleep lasts until 150 ms after the first piece. So
  // even the first piece waits its share.
  const std::chrono::duration<double> due(static_cast<double>(admitted_) /
                                          static_cast<double>(rate_));
  std::this_thread::sleep_until(
      *start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(due));
  return count;
}

}  // namespace maker
