#pragma once

#include <QtGlobal>
#include <atomic>

namespace platform {

// Every wait and time limit of the program goes through this clock, so tests can run them fast.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual qint64 NowMs() = 0;
  virtual void SleepMs(qint64 ms) = 0;
};

class SystemClock : public Clock {
 public:
  qint64 NowMs() override;
  void SleepMs(qint64 ms) override;
};

// Time moves only when somebody sleeps or advances it; sleeping returns at once.
class ManualClock : public Clock {
 public:
  qint64 NowMs() override { return now_; }
  void SleepMs(qint64 ms) override { now_ += ms; }
  void Advance(qint64 ms) { now_ += ms; }

 private:
  std::atomic<qint64> now_{0};
};

Clock& AppClock();
// Replaces the clock (tests); nullptr restores the system clock.
void SetAppClock(Clock* clock);

// Waits `ms` on the application clock while letting pending window events run, so a window stays
// painted during a wait on the UI thread.
void WaitWithEvents(qint64 ms);
// Lets pending events run once.
void ProcessPendingEvents();

}  // namespace platform
