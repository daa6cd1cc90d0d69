/*
 * Reports the free bytes for a path by walking up to its nearest existing ancestor and asking
 * statvfs about it.
 */
#include "platform/free_space.h"

#include <sys/statvfs.h>

#include <QDir>
#include <QFileInfo>

namespace platform {

qint64 FreeSpace(const QString& path) {
  QString probe = QFileInfo(path).absoluteFilePath();
  while (!QFileInfo::exists(probe)) {
    const QString parent = QFileInfo(probe).absolutePath();
    // At the root the parent equals the path itself, so a missing root ends the walk with -1.
    if (parent == probe) return -1;
    probe = parent;
  }
  struct statvfs info {};
  if (statvfs(QFile::encodeName(probe).constData(), &info) != 0) return -1;
  // f_bavail counts the blocks free to unprivileged users, measured in units of f_frsize.
  return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

}  // namespace platform
