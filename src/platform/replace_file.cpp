/*
 * Replaces a file with one std::rename, which on POSIX puts the new file in place atomically
 * within one file system.
 */
#include "platform/replace_file.h"

#include <QFile>
#include <cstdio>

namespace platform {

bool ReplaceFile(const QString& from, const QString& to) {
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace platform
