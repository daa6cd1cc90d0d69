/*
 * Writes desktop launcher files into the user's desktop folder. The file name is fitted to the
 * name length limit, and values are escaped for the desktop entry format. The target is quoted for
 * the Exec key, and the saved file is then made executable for its owner.
 */
#include "platform/desktop_shortcut.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "platform/name_fit.h"
#include "platform/paths.h"

namespace platform {
namespace {

// Desktop entry values escape backslashes and line breaks.
QString EntryValue(QString text) {
  // Backslashes are escaped first, so the ones added for line breaks are not doubled again.
  text.replace('\\', "\\\\").replace('\n', "\\n").replace('\r', "\\r");
  return text;
}

// Exec quotes its argument, escapes what a quoted argument must escape, and doubles "%" (a field
// code otherwise).
QString ExecArgument(QString path) {
  // The backslash comes first in the list, so the escapes added before quotes, backquotes and
  // dollars are not escaped again.
  for (const char* special : {"\\", "\"", "`", "$"}) path.replace(special, QString("\\") + special);
  path.replace('%', "%%");
  return '"' + path + '"';
}

}  // namespace

QString DesktopShortcutPath(const QString& name) {
  // The full file name, extension included, is what gets fitted to kMaxNameBytes.
  const QString file = FitName(name + ".desktop", kMaxNameBytes, 8);
  return DesktopFolder() + file;
}

bool CreateDesktopShortcut(const QString& name, const QString& target,
                           const QString& workingFolder, const QString& description) {
  // The desktop folder may not exist yet; if mkpath fails, the open below fails too.
  QDir().mkpath(DesktopFolder());
  QSaveFile file(DesktopShortcutPath(name));
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QString entry = "[Desktop Entry]\nType=Application\nName=" + EntryValue(name) +
                        "\nComment=" + EntryValue(description) +
                        "\nExec=" + EntryValue(ExecArgument(target)) +
                        "\nPath=" + EntryValue(workingFolder) + "\nIcon=" + QString(kProgramIconName) +
                        "\nTerminal=false\n";
  file.write(entry.toUtf8());
  if (!file.commit()) return false;
  // The executable bit is added after commit, because the saved file replaces any earlier one
  // along with its permissions.
  return QFile::setPermissions(DesktopShortcutPath(name),
                               QFile::permissions(DesktopShortcutPath(name)) | QFile::ExeOwner);
}

}  // namespace platform
