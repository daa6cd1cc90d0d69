/*
 * Carries calls from worker threads onto the host's own thread and blocks each caller until its
 * call has run. RunBlocking queues a pointer to a Pending on its own stack under the mutex and
 * posts RunPending; RunPending drains the queue, marks each entry done and wakes all waiters, each
 * of which checks its own flag.
 */
#include "engine/run/worker_host.h"

#include <QThread>

namespace engine {
namespace {

void RunSwallowing(const std::function<void()>& call) {
  try {
    call();
  } catch (...) {  // a failed call counts as run; the worker goes on
  }
}

}  // namespace

void WorkerHost::RunBlocking(const std::function<void()>& call) {
  // On the host's thread the call runs at once; queueing it there would wait for a slot that this
  // same thread has to run.
  if (QThread::currentThread() == thread()) {
    RunSwallowing(call);
    return;
  }
  // Pending lives in this frame, which does not return before its done flag is set.
  Pending pending{&call};
  std::unique_lock lock(mutex_);
  pending_.push_back(&pending);
  QMetaObject::invokeMethod(this, "RunPending", Qt::QueuedConnection);
  finished_.wait(lock, [&] { return pending.done; });
}

void WorkerHost::RunPending() {
  std::unique_lock lock(mutex_);
  while (!pending_.empty()) {
    Pending* next = pending_.front();
    pending_.pop_front();
    // The lock is dropped while a call runs, so other workers can keep queueing.
    lock.unlock();
    RunSwallowing(*next->call);
    lock.lock();
    next->done = true;
  }
  finished_.notify_all();
}

}  // namespace engine
