#pragma once

#include <QString>

#include "tasks/rmusic.h"
#include "tasks/task_table.h"

namespace tasks {

// The room a file base leaves in a file name for what the program puts after it (".flv.bc",
// ".html.bc", a playlist piece's ".mp4.12345.bc").
inline constexpr qsizetype kEndingRoom = 16;

// [ClipId] [. SourceName] [- Title]: each part joins with its separator only after a non-empty
// text, so without both prefixes the name is the title alone.
QString ComposeFileBase(const Rmusic& task, bool withId, bool withSource);
// A composed name made a file base: it stays in the album folder and fits a file name with room
// for the endings, cut in the title and keeping a segment suffix ("-0001"). Copy n > 1 carries
// " (n)" before that suffix, so two clips of one title keep their own files.
QString SafeFileBase(const QString& composed, int copy = 1);
// Gives every task its file base from the composition rule, in table order; a task whose file
// name an earlier task already has gets the first free copy number, so the same answer always
// gives the same names.
void AssignFileBases(TaskTable& table, bool withId, bool withSource);
// The name of a task's files in the album folder: the 936 form of its file base.
QString BaseNameOf(const QString& fileBase);
// The address cache of a group's clip: "cntv" in the album folder, named after the group and the
// quality of its first task.
QString CntvCachePath(const QString& albumFolder, const QString& group, const QString& quality);
// FileBase without its segment suffix ("-0001"); the merged file of a clip carries it.
QString StrippedBase(const QString& fileBase);

}  // namespace tasks
