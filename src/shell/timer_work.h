#pragma once

#include "engine/run/worker_host.h"
#include "shell/session.h"

namespace app {

// Gives the main window's timers their work; workers report to `host`.
void ConnectTimerWork(Session& session, engine::WorkerHost& host);

// The list state of the album folder, from the rows as they are now.
void SaveListStateNow(Session& session);

// Creates and starts the worker of a task.
void StartTaskWorker(Session& session, engine::WorkerHost& host, tasks::Rmusic& task,
                     const QString& label);

}  // namespace app
