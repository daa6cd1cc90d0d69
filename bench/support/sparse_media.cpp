/*
 * Writes the nine header bytes, then resize extends the file to `size`, leaving the rest unwritten
 * as a hole.
 */
#include "sparse_media.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bench {

bool WriteSparseFlv(const QString& path, qint64 size) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QByteArray("FLV\x01\x05\x00\x00\x00\x09", 9));
  return file.resize(size);
}

}  // namespace bench
