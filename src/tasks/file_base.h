#pragma once

#include <QString>

#include "tasks/rmusic.h"

namespace tasks {

// [ClipId] [. SourceName] [- Title]: each part joins with its separator only after a non-empty
// text, so without both prefixes the name is the title alone.
QString ComposeFileBase(const Rmusic& task, bool withId, bool withSource);
// FileBase without its segment suffix ("-0001"); the merged file of a clip carries it.
QString StrippedBase(const QString& fileBase);

}  // namespace tasks
