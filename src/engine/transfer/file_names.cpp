/*
 * Builds the target and temporary paths of a task's file and clears leftovers from earlier runs. A
 * temporary is the target path plus ".bc"; DeleteStaleTemporaries spares the temporary of the
 * current extension and any temporary another process holds locked.
 */
#include "engine/transfer/file_names.h"

#include "engine/transfer/temp_file_lock.h"

#include <QFile>
#include <QFileInfo>

#include "platform/locale_codepage.h"

namespace engine {

QString TargetPathFor(const QString& albumFolder, const QString& baseName, const QByteArray& ext) {
  return albumFolder + baseName + QString::fromLatin1(ext);
}

QString TempPathFor(const QString& targetPath) { return targetPath + QStringLiteral(".bc"); }

QString WithExtension(const QString& path, const QByteArray& ext) {
  // nameStart is 0 for a path without a slash. Example: "/a.b/c" has its last dot before the file
  // name, so the extension is appended, giving "/a.b/c.mp4"; "/d/c.flv" gives "/d/c.mp4".
  const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot >= nameStart ? path.left(dot) : path;
  return stem + QString::fromLatin1(ext);
}

void DeleteStaleTemporaries(const QString& albumFolder, const QString& baseName,
                            const QByteArray& ext) {
  const QString base = albumFolder + baseName;
  // A temporary file that another writer holds is not stale.
  for (const char* other : {".flv", ".f4v", ".m4v", ".mp4"})
    if (ext != other) RemoveUnlessLocked(base + QString::fromLatin1(other) + QStringLiteral(".bc"));
  for (const char* leftover : {".html.bc", ".bc"})
    RemoveUnlessLocked(base + QString::fromLatin1(leftover));
  // These are removed without the lock check; with an empty base name, base would be the album
  // folder path itself, so that case is skipped.
  QFile::remove(base + QStringLiteral(".html"));
  if (!baseName.isEmpty() && QFileInfo(base).isFile()) QFile::remove(base);
}

QByteArray AddressExtension(const QByteArray& address) {
  for (qsizetype i = address.size() - 1; i >= 0; --i) {
    if (address[i] == '.') return address.mid(i);
    if (address[i] == '\\' || address[i] == ':') break;
  }
  return {};
}

}  // namespace engine
