#pragma once

#include "app/session.h"

namespace app {

// Gives the main window's timers their work.
void ConnectTimerWork(Session& session);

// The list state of the album folder, from the rows as they are now.
void SaveListStateNow(Session& session);

}  // namespace app
