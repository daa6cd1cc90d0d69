/*
 * Works out the folders of the user's session from XDG environment variables, the user-dirs.dirs
 * file and the home folder, and gives each one back with a trailing slash. DataHome and ToolFolder
 * build on each other and are empty when no home can be found. DesktopFolder tries the environment
 * first, then the user-dirs.dirs file under ConfigHome, then ~/Desktop.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace platform {
namespace {

QString EnvFolder(const char* name) {
  const QString value = qEnvironmentVariable(name);
  // A variable that is unset and one that is set but empty both give an empty text, so callers
  // fall through to their next source.
  return value.isEmpty() ? QString() : WithTrailingSlash(value);
}

// user-dirs.dirs lines look like XDG_DESKTOP_DIR="$HOME/Desktop".
QString DesktopFromUserDirs() {
  QFile file(ConfigHome() + "user-dirs.dirs");
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  static const QRegularExpression line(R"(^\s*XDG_DESKTOP_DIR\s*=\s*"([^"]*)\")");
  QTextStream in(&file);
  while (!in.atEnd()) {
    const auto match = line.match(in.readLine());
    if (!match.hasMatch()) continue;
    QString path = match.captured(1);
    // The first matching line wins, and "$HOME" is the only variable expanded: with home /home/u,
    // the example line gives /home/u/Desktop/.
    path.replace("$HOME", QDir::homePath());
    return WithTrailingSlash(path);
  }
  return {};
}

}  // namespace

QString WithTrailingSlash(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith('/')) return folder;
  return folder + '/';
}

QString HomeFolder() {
  const QString home = QDir::homePath();
  return home.isEmpty() ? QString() : WithTrailingSlash(home);
}

QString DataHome() {
  const QString fromEnv = EnvFolder("XDG_DATA_HOME");
  if (!fromEnv.isEmpty()) return fromEnv;
  const QString home = HomeFolder();
  return home.isEmpty() ? QString() : home + ".local/share/";
}

QString ToolFolder() {
  const QString data = DataHome();
  return data.isEmpty() ? QString() : data + "qorvi/";
}

QString ConfigHome() {
  const QString fromEnv = EnvFolder("XDG_CONFIG_HOME");
  return fromEnv.isEmpty() ? HomeFolder() + ".config/" : fromEnv;
}

QString DesktopFolder() {
  const QString fromEnv = EnvFolder("XDG_DESKTOP_DIR");
  if (!fromEnv.isEmpty()) return fromEnv;
  const QString fromUserDirs = DesktopFromUserDirs();
  return fromUserDirs.isEmpty() ? HomeFolder() + "Desktop/" : fromUserDirs;
}

QString DefaultDownloadFolder() { return HomeFolder() + "FDownload/"; }

}  // namespace platform
