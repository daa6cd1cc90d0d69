#pragma once

#include <QString>

#include "shell/session.h"

namespace app {

// The program copy of the album: "dud00" + album number + ".exe" in the album folder.
QString ProgramCopyPath(const Session& session);
// Copies the running program onto the program copy, and keeps a local album's answer beside it
// for the copy to reopen. Running as the copy itself (the usual case), there is no program to
// refresh: removing it first would leave no copy at all.
void RefreshProgramCopy(Session& session);
// Keeps a local album's answer in its album folder (unless it holds those bytes already).
void KeepLocalAnswer(Session& session);
// Whether `albumFolder` keeps exactly `answer` as a local album's answer.
bool KeepsAnswer(const QString& albumFolder, const QByteArray& answer);

}  // namespace app
