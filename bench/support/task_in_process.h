#pragma once

#include <QString>
#include <memory>

#include "engine/run/later_branches.h"
#include "tasks/rmusic.h"

namespace bench {

struct TaskTimes {
  double seconds = 0;
  double cpu = 0;  // of the whole benchmark process
};

// Runs one worker for `task` in this process, its album folder `albumFolder`, to its end.
TaskTimes RunTaskInProcess(tasks::Rmusic& task, const QString& albumFolder,
                           std::shared_ptr<engine::LaterBranches> branches);

}  // namespace bench
