#pragma once

#include <functional>

#include "shell/session.h"

namespace app {

// The steps of closing that other parts of the program own.
struct ShutdownServices {
  std::function<void(Session&)> saveListState;
  std::function<void(Session&)> saveSettings;
  std::function<void(Session&)> pauseAll;
};

// The close query: asks what has to be asked; false refuses the close.
bool QueryClose(Session& session);

// Closing in order: timers off, the all-done check, saving, the optional clean-up, pausing all.
void CloseMainWindow(Session& session, const ShutdownServices& services);

// A checked row whose download is not over ("等待", "下载中", "暂停").
bool HasUnfinishedCheckedRow(const tasks::TaskListModel& list);

}  // namespace app
