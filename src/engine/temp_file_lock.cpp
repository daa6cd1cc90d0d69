/*
 * Guards temporary files with advisory flock locks: TempFileLock holds an exclusive lock for as
 * long as its descriptor stays open, and RemoveUnlessLocked deletes a file only when it can take
 * that lock itself, so a file another writer holds survives.
 */
#include "engine/temp_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace engine {

TempFileLock::~TempFileLock() { Release(); }

bool TempFileLock::Acquire(const QString& path, int* errorNumber) {
  // Any lock this object already holds is let go first.
  Release();
  fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // The lock does not block: a file held elsewhere fails at once, reporting EWOULDBLOCK through
  // errorNumber.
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

bool RemoveUnlessLocked(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  // A missing file counts as removed; any other open failure counts as not removed.
  if (fd < 0) return errno == ENOENT;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  // The file is unlinked while this descriptor still holds the lock; the close below drops it.
  if (free) ::unlink(name.constData());
  ::close(fd);
  return free;
}

}  // namespace engine
