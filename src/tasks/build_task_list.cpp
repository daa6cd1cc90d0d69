/*
 * Builds the task list's rows from the task table, the files found in the album folder and the
 * stored list state, then groups the rows by clip and sets their check marks. BuildTaskList
 * appends one row per task in table order, so during the build a row number equals the task id.
 * MakeRow fills each row from FindTaskFile and the stored total, and AssignGroups opens groups
 * from a shared counter and marks deleted tasks. SetCheckMarks runs last. RegroupTaskList repeats
 * only the grouping on an existing list.
 */
#include "tasks/build_task_list.h"

#include <QFile>
#include <QFileInfo>

#include "platform/locale_codepage.h"
#include "tasks/file_base.h"
#include "tasks/format.h"
#include "tasks/list_files.h"
#include "tasks/status_texts.h"

namespace tasks {
namespace {

using platform::Form936;


QString SegmentCell(qint32 segmentNo) {
  // A task with kNoSegmentNo is shown as segment 0001.
  return "第" + (segmentNo == kNoSegmentNo ? QString("0001") : Pad4(segmentNo)) + "段";
}

struct FoundFile {
  qint64 size = 0;
  bool finished = false;
  QByteArray ext;
};

// Finished files first, then temporary ones; a later hit overrides an earlier one, and a file
// that cannot be opened ends the search.
FoundFile FindTaskFile(const QString& albumFolder, const QString& base936) {
  // Order matters: a temporary hit after a finished one replaces size and extension, but finished
  // stays set. With both a.mp4 and a.flv.bc present, the row is finished with the temporary file's
  // size and ".flv".
  static const char* const kExts[] = {".flv", ".mp4", ".f4v"};
  FoundFile found;
  for (const bool temporary : {false, true}) {
    for (const char* ext : kExts) {
      QFile file(albumFolder + base936 + ext + (temporary ? ".bc" : ""));
      if (!file.exists()) continue;
      // Whatever was found before the unreadable file is returned; the result is empty if that
      // file is the first hit.
      if (!file.open(QIODevice::ReadOnly)) return found;
      found.size = file.size();
      found.ext = ext;
      found.finished = found.finished || !temporary;
    }
  }
  return found;
}

// The known total of a row from its list state line; 0 when unknown.
qint64 StoredTotal(const std::optional<QStringList>& state, bool listMemory, int row) {
  // listMemory implies the state exists, so it is tested before the dereference. A line past the
  // end, non-numeric or not positive gives 0, while " 1048576 " gives 1048576.
  if (!listMemory || row >= state->size()) return 0;
  const QString line = state->at(row).trimmed();
  bool ok = false;
  const qint64 total = line.toLongLong(&ok);
  return ok && total > 0 ? total : 0;
}

TaskRow MakeRow(Rmusic& task, const QString& albumFolder, bool grouping,
                const std::optional<QStringList>& state, bool listMemory, int row) {
  TaskRow r;
  r.caption = QString::number(task.Id + 1);
  r.cells[TaskRow::Name] = grouping ? SegmentCell(task.SegmentNo) : Form936(task.Title.get());
  r.cells[TaskRow::Source] = Form936(task.SourceName.get());
  r.cells[TaskRow::Speed] = "0.00K/s";

  const FoundFile found = FindTaskFile(albumFolder, BaseNameOf(task.FileBase.get()));
  if (!found.ext.isEmpty()) task.Ext.set(found.ext);
  if (found.finished) {
    // A finished row ignores the stored total and shows the file's size as both size and done.
    r.cells[TaskRow::Size] = r.cells[TaskRow::DoneCell] = FormatSize(found.size);
    r.cells[TaskRow::Percent] = "100%";
    r.cells[TaskRow::StatusCell] = status::kFinished;
    task.Status.set(status::kFinished);
    r.iconIndex = 1;
    return r;
  }
  const qint64 total = StoredTotal(state, listMemory, row);
  r.cells[TaskRow::DoneCell] = FormatSize(found.size);
  if (total > 0) {
    r.cells[TaskRow::Size] = FormatSize(total);
    // Truncated, never rounded up.
    r.cells[TaskRow::Percent] = QString::number(found.size * 100 / total) + "%";
    // Only a known total is stored on the task; otherwise TotalSize is left as it was.
    task.TotalSize = total;
  } else {
    r.cells[TaskRow::Size] = "未知";
    r.cells[TaskRow::Percent] = "0%";
  }
  r.cells[TaskRow::StatusCell] = status::kStopped;
  r.iconIndex = 0;
  return r;
}

// True when the two characters at 1-based positions p and p+1 are "-0".
bool DashZeroAt(const QString& text, qsizetype p) {
  // For "clip-0001" and p 5, characters 5 and 6 are '-' and '0', so this is true; any p outside
  // the text gives false.
  return p >= 1 && p + 1 <= text.size() && text[p - 1] == '-' && text[p] == '0';
}

// The clip part of a title: the segment suffix and numbering variants cut away.
QString GroupName(QString n, bool grouping) {
  // With grouping, "clip-0001" loses its five-character segment suffix and becomes "clip".
  if (grouping && DashZeroAt(n, n.size() - 4)) n = n.left(n.size() - 5);
  // Each check re-reads the length after the previous cut; for back 7, "abc-0012(1)" becomes
  // "abc(1)".
  for (const qsizetype back : {7, 8}) {
    const qsizetype length = n.size();
    if (DashZeroAt(n, length - back)) n = n.left(length - 8) + n.right(3);
  }
  return n;
}

// Groups rows by clip: a new group each time the key changes from the previous row's. Rows of
// deleted tasks go into no group; `deleted` is called for each of them.
template <typename OnDeleted>
void AssignGroups(const TaskTable& table, TaskListModel& list, bool grouping,
                  const DeleteList& deletedTasks, int* groupCounter, OnDeleted deleted) {
  QByteArray previousKey;
  int currentGroup = 0;
  for (int row = 0; row < list.RowCount(); ++row) {
    const Rmusic& task = table[list.TaskIdOfRow(row)];
    const QString n = GroupName(task.Title.get(), grouping);
    // Only adjacent rows join: two runs of one key separated by another key get two groups. Ids
    // come from ++*groupCounter, so the counter must be non-null and ids keep rising across
    // rebuilds.
    const QByteArray key = platform::ToAnsi(task.PageUrl.get() + task.ClipId.get() + n);
    if (row == 0 || key != previousKey) {
      currentGroup = ++*groupCounter;
      list.AddGroup(currentGroup, Form936(task.SourceName.get()) + " - " + n);
    }
    previousKey = key;
    const bool isDeleted = deletedTasks.Contains(task.Id);
    // A deleted row still updates the previous key and may open a group that holds no visible
    // rows.
    list.SetRowGroup(row, isDeleted ? 0 : currentGroup);
    if (isDeleted) deleted(row);
  }
}

bool IsBlank(const QString& line) { return line.trimmed().isEmpty(); }

void SetCheckMarks(TaskTable& table, TaskListModel& list, const std::optional<QStringList>& state,
                   const QString& albumFolder, int localeId) {
  if (state) {
    const qsizetype m = state->size();
    for (int row = 0; row < list.RowCount(); ++row) {
      const bool lineSet = row < m && !IsBlank(state->at(row));
      // Both sides of the choice give the same mark: a row is checked when its state line is not
      // blank, and rows past the file's last line are checked.
      list.SetChecked(row, m == list.RowCount() ? lineSet : (row >= m || lineSet));
    }
    return;
  }
  // Without a list state, a row is checked unless its merged .flv or .mp4 already exists in the
  // merge folder.
  const QString merged = MergeFolder(albumFolder, localeId);
  for (int row = 0; row < list.RowCount(); ++row) {
    const QString stripped = merged + BaseNameOf(StrippedBase(table[list.TaskIdOfRow(row)].FileBase.get()));
    list.SetChecked(row, !QFileInfo::exists(stripped + ".flv") && !QFileInfo::exists(stripped + ".mp4"));
  }
}

}  // namespace

QString MergeFolder(const QString& albumFolder, int localeId) {
  return albumFolder + (localeId == platform::kLocaleSimplifiedChinese ? "合并/" : "Merge/");
}

bool BuildTaskList(TaskTable& table, AlbumValues& album, TaskListModel& list,
                   const BuildContext& context) {
  const QString& folder = album.albumFolder;
  const std::optional<QStringList> state = ReadListState(folder);
  // A state file whose lines are all blank counts as existing for the return value and the check
  // marks, but supplies no totals.
  const bool listMemory = state && !IsBlank(state->join("\r\n"));
  const bool grouping = context.groupingChecked;
  // Recorded before building, so RegroupTaskList later groups by this choice rather than by the
  // switch's current value.
  album.grouping = grouping;

  list.BeginBuild();
  for (qint32 id = 0; id < table.Count(); ++id)
    list.AppendRow(MakeRow(table[id], folder, grouping, state, listMemory, id));
  if (grouping) list.SetGroupView(true);
  AssignGroups(table, list, grouping, DeleteList::Read(folder), context.groupCounter,
               [&](int row) {
                 // The deleted status overrides the finished or stopped status that MakeRow set.
                 table[list.TaskIdOfRow(row)].Status.set(status::kDeleted);
                 list.SetCell(row, TaskRow::StatusCell, status::kDeleted);
               });
  SetCheckMarks(table, list, state, folder, context.localeId);
  list.EndBuild();
  return state.has_value();
}

void RegroupTaskList(const TaskTable& table, const AlbumValues& album, const DeleteList& deleted,
                     TaskListModel& list, int* groupCounter) {
  list.BeginBuild();
  // The deleted callback does nothing here: status texts stay as they are and only group
  // membership changes.
  list.ClearGroups();
  AssignGroups(table, list, album.grouping, deleted, groupCounter, [](int) {});
  list.EndBuild();
}

}  // namespace tasks
