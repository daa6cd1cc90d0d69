#pragma once

#include <mutex>

namespace postproc {

// Held while "tbing.bat" is written and run: the automatic merge and the merge window share it.
std::mutex& BatchFileLock();

}  // namespace postproc
