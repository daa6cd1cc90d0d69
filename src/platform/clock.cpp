/*
 * Keeps the process-wide clock behind a swappable atomic pointer, defaulting to a monotonic system
 * clock. It adds a wait that keeps the event loop running in short slices.
 */
#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace platform {
namespace {

SystemClock systemClock;
std::atomic<Clock*> current{&systemClock};

}  // namespace

qint64 SystemClock::NowMs() {
  // The timer starts on the first call, so NowMs counts from the first time any code asks, not
  // from program start.
  static QElapsedTimer started = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  return started.elapsed();
}

void SystemClock::SleepMs(qint64 ms) {
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

Clock& AppClock() { return *current.load(); }

void SetAppClock(Clock* clock) { current = clock ? clock : &systemClock; }

void ProcessPendingEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void WaitWithEvents(qint64 ms) {
  constexpr qint64 kSlice = 10;
  Clock& clock = AppClock();
  const qint64 end = clock.NowMs() + ms;
  for (qint64 now = clock.NowMs(); now < end; now = clock.NowMs()) {
    ProcessPendingEvents();
    // Each sleep lasts at most 10 ms between event passes; with 25 ms left the sleeps are 10, 10
    // and 5.
    clock.SleepMs(std::min(kSlice, end - now));
  }
  // A last pass handles events posted during the final sleep; it also runs when ms is zero or
  // negative.
  ProcessPendingEvents();
}

}  // namespace platform
