#pragma once

#include <QtGlobal>

#include "platform/clock.h"

namespace engine {

// A worker's timer as a time check on the application clock, made from a request's tick hook,
// which runs at least once a second. Every whole interval that has passed counts as a tick.
class IntervalTicker {
 public:
  explicit IntervalTicker(qint64 intervalMs)
      : interval_(intervalMs), next_(platform::AppClock().NowMs() + intervalMs) {}

  // The ticks that fell due since the last call.
  qint64 DueTicks() {
    const qint64 now = platform::AppClock().NowMs();
    if (now < next_) return 0;
    const qint64 ticks = (now - next_) / interval_ + 1;
    next_ += ticks * interval_;
    return ticks;
  }

  // Lets the ticks that fell due meanwhile pass uncounted: the next one falls an interval from now.
  void Restart() { next_ = platform::AppClock().NowMs() + interval_; }

 private:
  qint64 interval_;
  qint64 next_;
};

}  // namespace engine
