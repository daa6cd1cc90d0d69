#include "tool_main.h"

#include <csignal>
#include <cstdio>
#include <exception>

#include "interrupt_cleanup.h"
#include "media_error.h"

namespace media {

int RunTool(const char* name, int argc, char** argv, const ToolBody& body) {
  // The caller may stop reading the progress pipe; the join must still finish.
  std::signal(SIGPIPE, SIG_IGN);
  InstallInterruptCleanup();
  CaptureAvLog();
  try {
    body(std::vector<std::string>(argv + 1, argv + argc));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name, error.what());
  }
  return 1;
}

}  // namespace media
