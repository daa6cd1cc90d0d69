#pragma once

#include "shell/session.h"

namespace app {

// The program's own option for a run without a window.
inline constexpr char kHeadlessOption[] = "--headless";

// Runs the album without a window: start-up, "全部开始", then the normal close once every checked
// row is over, and ends the process with 0 when every checked row finished, 1 otherwise. Returns 2
// when start-up ended the program. A run that ends with many failed tasks and "自动重新解析" on
// re-parses once instead: nobody is there to answer the balloon, and no download is cut short.
int RunHeadless(Session& session, bool afterReparse);

}  // namespace app
