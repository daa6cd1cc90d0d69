#include "engine/transfer/temp_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace engine {

TempFileLock::~TempFileLock() { Release(); }

namespace {

constexpr int kAcquireTries = 3;

// The locked file is still the one the path names: a deleter (which locks first) did not take it
// away between our open and our lock.
bool StillNamed(int fd, const QByteArray& name) {
  struct stat opened {}, named {};
  return ::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

bool TempFileLock::Acquire(const QString& path, int* errorNumber) {
  const QByteArray name = QFile::encodeName(path);
  for (int attempt = 0; attempt < kAcquireTries; ++attempt) {
    Release();
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      *errorNumber = errno;
      Release();
      return false;
    }
    if (StillNamed(fd_, name)) return true;
  }
  *errorNumber = EWOULDBLOCK;  // the file keeps changing under us: another writer is at work
  Release();
  return false;
}

void TempFileLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
  fd_ = -1;
}

bool RemoveUnlessLocked(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (free) ::unlink(name.constData());
  ::close(fd);
  return free;
}

}  // namespace engine
