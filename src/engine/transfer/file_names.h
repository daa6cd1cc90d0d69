#pragma once

#include <QByteArray>
#include <QString>

namespace engine {

QString TargetPathFor(const QString& albumFolder, const QString& baseName, const QByteArray& ext);
QString TempPathFor(const QString& targetPath);
// The path with its extension (from the last "." of the file name) replaced by `ext`.
QString WithExtension(const QString& path, const QByteArray& ext);
// Temporaries of the other extensions, page leftovers and the bare base name.
void DeleteStaleTemporaries(const QString& albumFolder, const QString& baseName,
                            const QByteArray& ext);
// The file extension of an address the old way: from its last "." unless a "\" or ":" follows.
QByteArray AddressExtension(const QByteArray& address);

}  // namespace engine
