#include "engine/temp_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace engine {

TempFileLock::~TempFileLock() { Release(); }

bool TempFileLock::Acquire(const QString& path, int* errorNumber) {
  Release();
  fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    *errorNumber = errno;
    Release();
    return false;
  }
  return true;
}

void TempFileLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
  fd_ = -1;
}

}  // namespace engine
