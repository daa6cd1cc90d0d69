#pragma once

#include "tasks/album_values.h"
#include "tasks/list_files.h"
#include "tasks/task_list_model.h"
#include "tasks/task_table.h"

namespace tasks {

inline constexpr int kFirstGroupCounter = 135000;

struct BuildContext {
  bool groupingChecked = true;  // "分组显示任务"
  int localeId = 2052;          // chooses the merge folder's name
  int* groupCounter = nullptr;  // never reset: a rebuild goes on counting
};

// The merge folder of an album folder: "合并/" on Simplified Chinese systems, else "Merge/".
QString MergeFolder(const QString& albumFolder, int localeId);

// Fills the (empty) task list from the task table, the files in the album folder and the list
// files. Returns whether the list state file existed.
bool BuildTaskList(TaskTable& table, AlbumValues& album, TaskListModel& list,
                   const BuildContext& context);

// Groups the rows as the list building does and hides the deleted ones; the counter goes on.
void RegroupTaskList(const TaskTable& table, const AlbumValues& album, const DeleteList& deleted,
                     TaskListModel& list, int* groupCounter);

}  // namespace tasks
