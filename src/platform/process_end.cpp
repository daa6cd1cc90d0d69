/*
 * Flushes the C standard streams, then leaves through _Exit, so atexit handlers are skipped.
 */
#include "platform/process_end.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void EndProcessNow(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace platform
