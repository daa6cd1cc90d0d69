#pragma once

#include <QString>

#include "shell/session.h"

namespace app {

// The program copy of the album: "dud00" + album number + ".exe" in the album folder.
QString ProgramCopyPath(const Session& session);
// Copies the running program onto the program copy. Running as the copy itself (the usual case),
// there is nothing to refresh: removing it first would leave no copy at all.
void RefreshProgramCopy(const Session& session);

}  // namespace app
