/*
 * Turns an errno value into a short reason for the log: common creation and write failures get
 * fixed phrases grouped by cause, and any other number falls back to the system's strerror text in
 * the local encoding.
 */
#include "engine/transfer/file_error.h"

#include <cerrno>
#include <cstring>

namespace engine {

QString FileErrorReason(int errorNumber) {
  switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("磁盘已满");
    case EFBIG:
      return QStringLiteral("文件超过系统允许的大小");
    case EACCES:
    case EPERM:
    case EROFS:
      return QStringLiteral("没有写入权限");
    case ENAMETOOLONG:
      return QStringLiteral("文件名过长");
    case ENOTDIR:
    case EISDIR:
      return QStringLiteral("下载目录不是文件夹");
    // EWOULDBLOCK is the errno of a non-blocking lock held elsewhere, as TempFileLock::Acquire
    // reports it.
    case EWOULDBLOCK:
      return QStringLiteral("文件正被另一个程序写入");
    default:
      return QString::fromLocal8Bit(std::strerror(errorNumber));
  }
}

}  // namespace engine
