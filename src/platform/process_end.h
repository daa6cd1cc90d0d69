#pragma once

namespace platform {

// Ends the process at once with `status`, without running destructors or waiting for threads;
// standard output and error are flushed first.
[[noreturn]] void EndProcessNow(int status);

}  // namespace platform
