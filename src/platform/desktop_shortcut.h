#pragma once

#include <QString>

namespace platform {

// The program's icon in the desktop's icon theme, as the package installs it.
inline constexpr char kProgramIconName[] = "tesra";

// The desktop launcher that stands for a shortcut named `name` (without extension).
QString DesktopShortcutPath(const QString& name);

// Writes a launcher that runs `target` in `workingFolder`; false when it cannot be written.
bool CreateDesktopShortcut(const QString& name, const QString& target,
                           const QString& workingFolder, const QString& description);

}  // namespace platform
