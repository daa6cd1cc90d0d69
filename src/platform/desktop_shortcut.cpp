#include "platform/desktop_shortcut.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "platform/paths.h"

namespace platform {
namespace {

// Desktop entry values escape backslashes and line breaks; Exec quotes its argument.
QString EntryValue(QString text) {
  text.replace('\\', "\\\\").replace('\n', "\\n").replace('\r', "\\r");
  return text;
}

QString ExecArgument(QString path) {
  for (const char* special : {"\\", "\"", "`", "$"}) path.replace(special, QString("\\") + special);
  return '"' + path + '"';
}

}  // namespace

QString DesktopShortcutPath(const QString& name) { return DesktopFolder() + name + ".desktop"; }

bool CreateDesktopShortcut(const QString& name, const QString& target,
                           const QString& workingFolder, const QString& description) {
  QDir().mkpath(DesktopFolder());
  QSaveFile file(DesktopShortcutPath(name));
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QString entry = "[Desktop Entry]\nType=Application\nName=" + EntryValue(name) +
                        "\nComment=" + EntryValue(description) +
                        "\nExec=" + EntryValue(ExecArgument(target)) +
                        "\nPath=" + EntryValue(workingFolder) + "\nTerminal=false\n";
  file.write(entry.toUtf8());
  if (!file.commit()) return false;
  return QFile::setPermissions(DesktopShortcutPath(name),
                               QFile::permissions(DesktopShortcutPath(name)) | QFile::ExeOwner);
}

}  // namespace platform
