#pragma once

#include "shell/session.h"

// The user's settings in "tesraset.ini" of the tool folder: read into the window's state while the
// window is created, written back when it closes.
namespace app {

void LoadWindowPlacement(Session& session);
// Reads `downloadset` in its fixed order; a number key that does not read ends the reading, and
// the keys after it keep their design states.
void LoadDownloadSettings(Session& session);
// The `show` key: whether the tray balloon was shown once already.
void LoadTrayHintSetting(Session& session);
// The window placement (when not maximised) and every download key.
void SaveSettings(const Session& session);
// What the restart commands save before they restart the program.
void SaveSettingsBeforeRestart(const Session& session);
// The maximise and restore commands of the window.
void WriteMaximised(const Session& session, bool maximised);
void WriteTrayHintShown(const Session& session);

}  // namespace app
