#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace service {

struct AlbumIdentity {
  QString AlbumId;
  QString AlbumFormat;
  // The download folder the program copy belongs to (the folder above it), when it decides it.
  std::optional<QString> downloadFolder;
};

// The album from the program's own file name ("dud00" + id + ".exe") or from the arguments
// ("myqorvi://dud00" + id + "/" and an optional format). Nothing when the id is not a number: the
// user has been told and the program is to end.
std::optional<AlbumIdentity> IdentifyAlbum(const QString& programPath, const QStringList& arguments,
                                           const QString& contact);

// The album number a program copy's file name names ("dud00" + id + ".exe"); not always a number.
QString AlbumIdOfProgram(const QString& programPath);

// The album number an argument names ("myqorvi://dud00" + id + "/", or the id alone), cut before a
// browser's bracketed copy number; not always a number.
QString AlbumIdOfArgument(const QString& argument);

// The download folder of a program copy: the folder above its album folder. Nothing when that is
// the home folder or above it (a copy run from the browser's downloads, say).
std::optional<QString> DownloadFolderOfCopy(const QString& programPath);

}  // namespace service
