/*
 * Works out an album's number and download folder from the program's own file name, or from its
 * first arguments. It does this by deleting fixed prefixes and suffixes and cutting off a
 * browser's bracketed copy number. IdentifyAlbum accepts only an id that converts to an integer
 * and shows a dialog otherwise.
 */
#include "service/album_identity.h"

#include <QDir>
#include <QFileInfo>

#include "platform/dialog_service.h"

namespace service {
namespace {

// Only the first occurrence is removed, wherever in the text it is.
QString WithoutFirst(QString text, const QString& part) {
  const qsizetype at = text.indexOf(part);
  return at < 0 ? text : text.remove(at, part.size());
}

QString CutBefore(const QString& text, QChar mark) {
  const qsizetype at = text.indexOf(mark);
  return at < 0 ? text : text.left(at);
}

// Browsers save second copies with a bracketed number after the id.
QString WithoutCopyNumber(const QString& id) { return CutBefore(CutBefore(id, '['), '('); }

}  // namespace

std::optional<QString> DownloadFolderOfCopy(const QString& programPath) {
  const QString folder = QFileInfo(programPath).absolutePath();
  // For "/a/b/dud001.exe" the folder is "/a/b" and the result "/a/"; a program in the root keeps
  // "/".
  QString path = folder == "/" ? folder : QFileInfo(folder).path();
  if (!path.endsWith('/')) path += '/';
  // Refused when the result is the home folder or one of its ancestors. With home "/home/u", both
  // "/home/" and "/home/u/" give nothing.
  if ((QDir::homePath() + '/').startsWith(path)) return std::nullopt;
  return path;
}

QString AlbumIdOfProgram(const QString& programPath) {
  // For example, "dud00123(1).exe" becomes "dud00123(1)", then "123(1)", then "123".
  return WithoutCopyNumber(WithoutFirst(WithoutFirst(QFileInfo(programPath).fileName(), ".exe"), "dud00"));
}

QString AlbumIdOfArgument(const QString& argument) {
  return WithoutCopyNumber(WithoutFirst(WithoutFirst(argument, "myqorvi://dud00"), "/"));
}

std::optional<AlbumIdentity> IdentifyAlbum(const QString& programPath, const QStringList& arguments,
                                           const QString& contact) {
  AlbumIdentity identity;
  if (arguments.isEmpty()) {
    identity.AlbumId = AlbumIdOfProgram(programPath);
    identity.downloadFolder = DownloadFolderOfCopy(programPath);
  } else {
    identity.AlbumId = AlbumIdOfArgument(arguments[0]);
    identity.AlbumFormat = arguments.value(1);
    // The download folder is decided only with no arguments, or with a non-blank format. A link
    // without a format leaves it unset.
    if (!identity.AlbumFormat.trimmed().isEmpty())
      identity.downloadFolder = DownloadFolderOfCopy(programPath);
  }
  bool isNumber = false;
  // Fails for an empty id, for trailing text such as "123x", and for a number outside int range.
  identity.AlbumId.toInt(&isNumber);
  if (!isNumber) {
    platform::Dialogs().Ask(
        {"文件名被非法修改\r\r\r因为Vemlor临时下载器需要靠文件名定位,不能修改文件名."
         "请下载后直接运行\r" +
             contact,
         "初始化失败", platform::DialogIcon::None, platform::DialogButtons::Ok,
         platform::DialogAnswer::Ok});
    return std::nullopt;
  }
  return identity;
}

}  // namespace service
