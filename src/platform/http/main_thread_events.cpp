/*
 * Runs pending events only on the thread that owns the application object; with no application, or
 * on any other thread, it does nothing.
 */
#include "platform/http/main_thread_events.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/clock.h"

namespace platform {

void ProcessEventsOnMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread()) ProcessPendingEvents();
}

}  // namespace platform
