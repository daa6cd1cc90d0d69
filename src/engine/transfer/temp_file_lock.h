#pragma once

#include <QString>

namespace engine {

// An exclusive lock on a temporary file for as long as a worker writes it, so a second program
// on the same album cannot write into it at the same time.
class TempFileLock {
 public:
  TempFileLock() = default;
  ~TempFileLock();
  TempFileLock(const TempFileLock&) = delete;
  TempFileLock& operator=(const TempFileLock&) = delete;

  // Locks the file at `path`, made empty when it is missing, letting go of any earlier lock first.
  // False with the error number when it cannot be opened or made, or another holder has it.
  bool Acquire(const QString& path, int* errorNumber);
  void Release();

 private:
  int fd_ = -1;
};

// Deletes a temporary file unless another writer holds its lock; false when it stays.
bool RemoveUnlessLocked(const QString& path);

}  // namespace engine
