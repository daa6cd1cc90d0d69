#include "engine/run/speed_limiter.h"

#include <algorithm>

#include "platform/clock.h"

namespace engine {
namespace {

constexpr qint64 kBurstDivisor = 4;  // a quarter second of the limit
constexpr qint64 kSliceMs = 50;      // a pause or a new limit is seen within this
constexpr qint64 kLongestRefillMs = 60000;

}  // namespace

void SpeedLimiter::Refill(qint64 rate) {
  const qint64 now = platform::AppClock().NowMs();
  if (filledAtMs_ < 0) filledAtMs_ = now;
  const qint64 elapsed = std::min(now - filledAtMs_, kLongestRefillMs);
  if (elapsed <= 0) return;
  budget_ = std::min(budget_ + rate * elapsed / 1000, rate / kBurstDivisor);
  filledAtMs_ = now;
}

bool SpeedLimiter::Draw(qint64 bytes, const std::function<bool()>& stopped) {
  std::unique_lock lock(mutex_);
  qint64 rate = limit_;
  if (rate <= 0) {
    budget_ = 0;
    filledAtMs_ = -1;  // the next limit starts from an empty budget
    return false;
  }
  Refill(rate);
  budget_ -= bytes;
  bool waited = false;
  while (budget_ < 0) {
    rate = limit_;
    if (rate <= 0 || (stopped && stopped())) break;
    const qint64 neededMs = (-budget_ * 1000 + rate - 1) / rate;
    lock.unlock();
    platform::AppClock().SleepMs(std::clamp<qint64>(neededMs, 1, kSliceMs));
    lock.lock();
    waited = true;
    Refill(rate);
  }
  return waited;
}

}  // namespace engine
