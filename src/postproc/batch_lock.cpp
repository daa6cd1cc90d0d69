#include "postproc/batch_lock.h"

namespace postproc {

std::mutex& BatchFileLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace postproc
