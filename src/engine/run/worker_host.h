#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace engine {

// The object on the UI thread that workers call into. The application shows the effects; the
// engine decides when. Calls come in one at a time, each while its worker waits.
class WorkerHost : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // A log pane row; the level is its icon index (1 failure, 2 notice, 3 information).
  virtual void AddLogRow(int level, const QString& message) = 0;
  virtual void PlaySuccessSound() = 0;
  virtual void ShowDiskFullBalloon() = 0;

  // Runs `call` on this object's thread and returns when it has run. Exceptions stay there.
  void RunBlocking(const std::function<void()>& call);

 private slots:
  void RunPending();

 private:
  struct Pending {
    const std::function<void()>* call;
    bool done = false;
  };
  // Plain standard locks, so the hand-off is visible to ThreadSanitizer.
  std::mutex mutex_;
  std::condition_variable finished_;
  std::deque<Pending*> pending_;
};

}  // namespace engine
