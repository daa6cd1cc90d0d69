#pragma once

#include <QString>

// Folders of the user's session. Every folder text ends with "/".
namespace platform {

QString HomeFolder();
// $XDG_DATA_HOME, else ~/.local/share. Empty when neither can be determined.
QString DataHome();
// DataHome() + "qorvi/"; empty when DataHome() is empty.
QString ToolFolder();
// $XDG_DESKTOP_DIR, else the DESKTOP entry of user-dirs.dirs, else ~/Desktop.
QString DesktopFolder();
// $XDG_CONFIG_HOME, else ~/.config.
QString ConfigHome();
// The download folder used before any setting says otherwise.
QString DefaultDownloadFolder();

// Appends "/" unless the text already ends with it (an empty text stays empty).
QString WithTrailingSlash(const QString& folder);

}  // namespace platform
