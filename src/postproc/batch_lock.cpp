/*
 * One process-wide mutex guards writing the shared batch file and reading its commands back, so a
 * caller runs the commands it just wrote and not another merge's.
 */
#include "postproc/batch_lock.h"

#include "platform/batch_file.h"
#include "platform/clock.h"

namespace postproc {
namespace {

constexpr qint64 kLockPollMs = 50;

}  // namespace

std::mutex& BatchFileLock() {
  static std::mutex lock;
  return lock;
}

std::optional<QStringList> WriteBatchForRun(const QString& path, const QStringList& lines,
                                            const std::function<bool()>& keepWaiting) {
  // Given `keepWaiting`, the lock is polled every 50 ms so a cancelled caller can give up; without
  // it the call blocks until the lock is free.
  std::unique_lock lock(BatchFileLock(), std::defer_lock);
  if (keepWaiting) {
    while (!lock.try_lock()) {
      if (!keepWaiting()) return std::nullopt;
      platform::AppClock().SleepMs(kLockPollMs);
    }
  } else {
    lock.lock();
  }
  if (!platform::WriteBatchFile(path, lines)) return std::nullopt;
  return platform::ReadBatchCommands(path);
}

}  // namespace postproc
