/*
 * Connects Timer3's timeout to saving the album folder's list state from the current rows and task
 * table.
 */
#include "app/timer_work.h"

#include "tasks/list_files.h"

namespace app {

void SaveListStateNow(Session& session) {
  tasks::SaveListState(session.list, session.table, session.album.albumFolder);
}

void ConnectTimerWork(Session& session) {
  QObject::connect(&session.timers.Timer3, &QTimer::timeout, &session.timers,
                   [&session] { SaveListStateNow(session); });
}

}  // namespace app
