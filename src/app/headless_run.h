#pragma once

#include "app/session.h"

namespace app {

// Runs the album without a window: start-up, "全部开始", then the normal close once every checked
// row is over, and ends the process with 0 when every checked row finished, 1 otherwise. Returns 2
// when start-up ended the program.
int RunHeadless(Session& session);

}  // namespace app
