/*
 * Runs the tool window's merge tools over finished tasks. The row builders list each finished
 * task's existing files per format, and Run groups the rows by key and joins each group in turn. A
 * downloaded group is renamed to safe names, joined by a joiner batch written under BatchFileLock,
 * then renamed back. A converted group is joined by flvbind or mp4box, run directly or through the
 * batch file when its line is long. Run marks joined rows through the view, counts failures and
 * checks cancelled_ between groups and while a tool runs; running_ keeps a second Run from
 * starting.
 */
#include "postproc/smart_merge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "platform/batch_file.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/dialog_service.h"
#include "platform/locale_codepage.h"
#include "postproc/batch_lock.h"
#include "postproc/merge_attempt.h"
#include "postproc/merge_names.h"
#include "tasks/file_base.h"
#include "tasks/status_texts.h"

namespace postproc {
namespace {


// Converted-page command lines longer than this many characters go through the batch file instead
// of being run directly.
constexpr int kLongestDirectCommand = 5000;
constexpr qint64 kCancelSettleMs = 1000;

// Both ConvertedRows and ConvertedGroup build converted-file paths with this subfolder of the
// album folder.
const QString kConvertedFolder = QStringLiteral("转换/");

// Either status text counts as done; a task with any other status gets no row.
bool IsFinished(const tasks::Rmusic& task) {
  const QString status = task.Status.get();
  return status == tasks::status::kFinished || status == tasks::status::kCompleted;
}

// The trailing 0 is the row image, meaning not joined yet; finishGroup sets 1.
ToolRow RowOf(const tasks::Rmusic& task, const QString& format) {
  return {task.Id, task.Title.get(), task.SourceName.get(), task.ClipId.get(), format, 0};
}

// Adds one row per format whose file exists for a finished task, so a task with both an .flv and
// an .mp4 file yields two rows.
QList<ToolRow> FinishedRows(const tasks::TaskTable& table, const QStringList& formats,
                            const std::function<QString(const tasks::Rmusic&, const QString&)>& path) {
  QList<ToolRow> rows;
  for (qint32 id = 0; id < table.Count(); ++id) {
    const tasks::Rmusic& task = table[id];
    if (!IsFinished(task)) continue;
    for (const QString& format : formats)
      if (QFileInfo::exists(path(task, "." + format))) rows << RowOf(task, format);
  }
  return rows;
}

// Keys are kept in first-seen order with duplicates dropped; that order gives the group numbers
// shown.
QStringList DistinctKeys(const QList<ToolRow>& rows) {
  QStringList keys;
  for (const ToolRow& row : rows)
    if (!keys.contains(row.Key())) keys << row.Key();
  return keys;
}

// `number` counts from 1.
QString GroupText(int number) {
  return QStringLiteral("正在合并第") + QString::number(number) + QStringLiteral("组文件......");
}

// One group of a page: its members' paths and the names of its output.
struct GroupFiles {
  // Grows only in AddMember, together with count, so the two always match.
  QStringList paths;
  int count = 0;
  // The name the tool writes; it differs from finalName only when the group was renamed to safe
  // names.
  QString batchOutputName;
  QString finalName;
  // Size of the first member found with a nonzero size, for JoinerDigest; -1 when that file is
  // unreadable, 0 when none exists.
  qint64 firstSize = 0;
  // Downloaded files under their safe names for the batch: safe path -> own path.
  QList<std::pair<QString, QString>> renamed;
};

// A member is listed even when its file is missing; only firstSize looks at the disk.
void AddMember(GroupFiles& files, const QString& path) {
  files.paths << path;
  ++files.count;
  if (files.firstSize == 0 && QFileInfo::exists(path)) {
    const QFileInfo info(path);
    files.firstSize = info.isReadable() ? info.size() : -1;
  }
}

// Outside the Simplified Chinese locale each file is renamed to its SafeName and the pair recorded
// for UndoRenaming. batchOutputName then uses the first row's safe base, and finalName its own
// base.
GroupFiles DownloadedGroup(const QList<ToolRow>& rows, const QString& key,
                           const tasks::TaskTable& table, const MergeSetup& setup) {
  GroupFiles files;
  const bool safeNames = setup.localeId != platform::kLocaleSimplifiedChinese;
  for (const ToolRow& row : rows) {
    if (row.Key() != key || !table.Contains(row.taskIndex)) continue;
    const QString ext = "." + row.format;
    const QString ownBase = tasks::BaseNameOf(table[row.taskIndex].FileBase.get());
    QString base = ownBase;
    if (safeNames) {
      const QString safe = SafeName(ownBase);
      const QString own = setup.albumFolder + ownBase + ext;
      if (QFileInfo::exists(own)) QFile::rename(own, setup.albumFolder + safe + ext);
      // One left under its safe name by an interrupted merge gets its own name back too.
      files.renamed << std::pair{setup.albumFolder + safe + ext, own};
      base = safe;
    }
    AddMember(files, setup.albumFolder + base + ext);
    if (files.batchOutputName.isEmpty()) files.batchOutputName = MergeName(base) + ext;
    if (files.finalName.isEmpty()) files.finalName = MergeName(ownBase) + ext;
  }
  return files;
}

// Only flv and mp4 rows are taken and nothing is renamed; the FileBase passes through
// platform::ToAnsi and FromAnsi before naming the file.
GroupFiles ConvertedGroup(const QList<ToolRow>& rows, const QString& key,
                          const tasks::TaskTable& table, const QString& albumFolder) {
  GroupFiles files;
  for (const ToolRow& row : rows) {
    if (row.Key() != key || !table.Contains(row.taskIndex)) continue;
    if (row.format != "flv" && row.format != "mp4") continue;
    const QString name =
        platform::FromAnsi(platform::ToAnsi(table[row.taskIndex].FileBase.get()));
    AddMember(files, albumFolder + kConvertedFolder + name + "." + row.format);
    if (files.finalName.isEmpty()) files.finalName = MergeName(name) + "." + row.format;
  }
  // Written under its final name, so UndoRenaming has nothing to rename here.
  files.batchOutputName = files.finalName;
  return files;
}

// Called on every way out of a group, skips included, so no segment stays under its safe name;
// then the safe-named output is moved to finalName.
void UndoRenaming(const GroupFiles& files, const QString& outputFolder) {
  for (const auto& [safe, own] : files.renamed)
    if (QFileInfo::exists(safe)) QFile::rename(safe, own);
  if (files.batchOutputName != files.finalName &&
      QFileInfo::exists(outputFolder + files.batchOutputName))
    QFile::rename(outputFolder + files.batchOutputName, outputFolder + files.finalName);
}

// The converted-files tools' command line for a group.
platform::CommandLine ToolCommandLine(const GroupFiles& files, const QString& format,
                                      const MergeSetup& setup, const QString& output) {
  // flvbind takes the output first and then the inputs; mp4box gets one -cat per input, then the
  // output and -new.
  if (format == "flv") {
    platform::CommandLine line(setup.toolFolder + "flvbind.exe");
    line.Text("  ").Arg(output).Text("  ");
    for (const QString& path : files.paths) line.Text(" ").Arg(path).Text("  ");
    return line;
  }
  platform::CommandLine line(setup.toolFolder + "mp4box.exe");
  line.Text(" ");
  for (const QString& path : files.paths) line.Text(" -cat ").Arg(path).Text("  ");
  line.Text(" ").Arg(output).Text(" -new ");
  return line;
}

// A joiner's percentage: a short block holding "%".
void ShowJoinerPercent(const QByteArray& block, const SmartMergeView& view) {
  // Example: " 42%\r\n" trims to "42%", under six bytes, and sets the bar to 42; "ab%" fails toInt
  // and is ignored.
  const QByteArray text = block.trimmed();
  if (!text.contains('%') || text.size() >= 6) return;
  bool number = false;
  const int percent = QByteArray(text).replace("%", "").trimmed().toInt(&number);
  if (number) view.setJoiner(percent);
}

}  // namespace

// The four joined extensions, looked for directly in the album folder.
QList<ToolRow> DownloadedRows(const tasks::TaskTable& table, const QString& albumFolder) {
  return FinishedRows(table, {"flv", "mp4", "f4v", "m4v"},
                      [&albumFolder](const tasks::Rmusic& task, const QString& ext) {
                        return albumFolder + tasks::BaseNameOf(task.FileBase.get()) + ext;
                      });
}

QList<ToolRow> ConvertedRows(const tasks::TaskTable& table, const QString& albumFolder) {
  return FinishedRows(table, {"flv", "mp4"}, [&albumFolder](const tasks::Rmusic& task, const QString& ext) {
    return albumFolder + kConvertedFolder + tasks::BaseNameOf(task.FileBase.get()) + ext;
  });
}

// Depends on the locale only, whereas MergeFolder also depends on the attempt.
QString ToolOutputFolder(const QString& albumFolder, int localeId) {
  return albumFolder + (localeId == platform::kLocaleSimplifiedChinese ? QStringLiteral("合并/")
                                                                        : QStringLiteral("Merge/"));
}

// False only when a Run is already going; otherwise true whatever each group's outcome.
bool SmartMerge::Run(ToolPage page, QList<ToolRow>& rows, const tasks::TaskTable& table,
                     const MergeSetup& setup, const SmartMergeOptions& options,
                     const SmartMergeView& view) {
  if (running_) return false;
  running_ = true;
  cancelled_ = false;
  const QString& out = options.outputFolder;
  QString unfinishedOutput;  // page 2: the output of the group a cancel interrupted
  if (rows.isEmpty()) {
    platform::Dialogs().Ask({"没有找到可以合并的文件", "合并", platform::DialogIcon::Information});
  } else {
    // Marks from an earlier run are cleared before any group starts.
    for (ToolRow& row : rows) row.image = 0;
    for (int i = 0; i < rows.size(); ++i) view.setRowImage(i, 0);
    const QStringList keys = DistinctKeys(rows);
    int done = 0;
    int failed = 0;
    view.setGroups(0, static_cast<int>(keys.size()));
    view.setStatus(GroupText(1));
    // Rows are marked only when joined, but the group always counts as done; k is 0-based, so k +
    // 2 is the next group's number.
    const auto finishGroup = [&](const QString& key, int k, bool joined) {
      for (int i = 0; joined && i < rows.size(); ++i)
        if (rows[i].Key() == key) {
          rows[i].image = 1;
          view.setRowImage(i, 1);
        }
      view.setGroups(++done, static_cast<int>(keys.size()));
      view.setStatus(GroupText(k + 2));
    };
    for (int k = 0; k < keys.size(); ++k) {
      if (cancelled_) {
        view.setStatus(QStringLiteral("合并任务已经被取消"));
        break;
      }
      const QString& key = keys[k];
      // The key's last three characters, such as "mp4", pick the joiner or tool.
      const QString format = key.right(3);
      const GroupFiles files = page == ToolPage::Downloaded
                                   ? DownloadedGroup(rows, key, table, setup)
                                   : ConvertedGroup(rows, key, table, setup.albumFolder);
      // A lone file has nothing to join; the group is skipped without counting as done.
      if (files.count < 2) {
        UndoRenaming(files, out);
        continue;
      }
      const QString output = out + files.finalName;
      // An output folder that holds the inputs could name an input as the output: it would be
      // deleted or written over. Such a group is left alone.
      const bool outputIsInput = std::any_of(files.paths.begin(), files.paths.end(), [&](const QString& path) {
        return QFileInfo(path).absoluteFilePath() == QFileInfo(output).absoluteFilePath() ||
               QFileInfo(path).absoluteFilePath() == QFileInfo(out + files.batchOutputName).absoluteFilePath();
      });
      if (outputIsInput) {
        UndoRenaming(files, out);
        continue;
      }
      // With ignoreMerged an existing output counts as joined. Otherwise it is deleted first, so
      // an old file cannot pass the size check below.
      if (options.ignoreMerged && QFileInfo::exists(output)) {
        UndoRenaming(files, out);
        finishGroup(key, k, true);
        continue;
      }
      if (!options.ignoreMerged) QFile::remove(output);
      QDir().mkpath(out);
      const QString batchPath = setup.toolFolder + "tbing.bat";
      // Pumps the window's events before reading cancelled_, so a cancel can be seen while a tool
      // runs; keepWaiting is its inverse.
      const auto cancelled = [&] {
        view.processEvents();
        return cancelled_;
      };
      const auto keepWaiting = [&cancelled] { return !cancelled(); };
      view.setJoiner(0);
      QString refusal;
      // Stays -1 when no command could be built or written, which counts as a failure below.
      int exitCode = -1;
      if (page == ToolPage::Downloaded) {
        const std::optional<QStringList> batch = JoinerBatch(
            setup, "." + format, out + files.batchOutputName, files.paths, files.firstSize, true, &refusal);
        const platform::OutputWatch watch{
            [&view](const QByteArray& block) { ShowJoinerPercent(block, view); }, keepWaiting,
            QCoreApplication::applicationDirPath()};
        const std::optional<QStringList> commands =
            batch ? WriteBatchForRun(batchPath, *batch, keepWaiting) : std::nullopt;
        if (commands) exitCode = platform::RunBatchCommands(*commands, &watch);
      } else {
        const platform::CommandLine command = ToolCommandLine(files, format, setup, output);
        const std::optional<QString> line = command.Line();
        refusal = command.Refusal();
        // A line the command builder refused never runs; only its refusal is logged.
        if (line && line->size() <= kLongestDirectCommand) {
          exitCode = platform::RunUntilCancelled(*line, cancelled);
        } else if (const std::optional<QStringList> commands =
                       line ? WriteBatchForRun(batchPath, {*line}, keepWaiting) : std::nullopt) {
          exitCode = platform::RunBatchCommandsUntilCancelled(*commands, cancelled);
        }
        // Only the converted page keeps an interrupted output, for deletion after the loop.
        if (cancelled_) unfinishedOutput = output;
      }
      if (!refusal.isEmpty() && view.log) view.log(refusal, 1);
      // Done before the cancel break, so the segments get their own names back on a cancel too.
      UndoRenaming(files, out);
      if (cancelled_) break;
      // A tool that failed, or left no output, has not joined the group: its rows stay unmarked.
      const bool joined = exitCode == 0 && QFileInfo(output).size() > 0;
      if (!joined) {
        ++failed;
        if (view.log) view.log(QStringLiteral("合并失败: ") + output, 1);
      } else if (view.setJoiner) {
        view.setJoiner(100);  // joiners need not say their last percent
      }
      finishGroup(key, k, joined);
    }
    if (cancelled_) {
      // After a cancel the group counter drops back to 0 rather than showing partial progress.
      view.setGroups(0, static_cast<int>(keys.size()));
      view.setStatus(QStringLiteral("合并任务已经取消"));
    } else if (failed > 0) {
      view.setGroups(static_cast<int>(keys.size()), static_cast<int>(keys.size()));
      view.setStatus(QStringLiteral("合并结束,其中%1组合并失败").arg(failed));
    } else {
      view.setStatus(QStringLiteral("合并全部完毕"));
      view.setGroups(static_cast<int>(keys.size()), static_cast<int>(keys.size()));
      if (platform::Dialogs().Ask({"合并已经全部完成.是否立即打开保存合并文件的目录?", "成功",
                                   platform::DialogIcon::Question, platform::DialogButtons::YesNo,
                                   platform::DialogAnswer::No}) == platform::DialogAnswer::Yes)
        view.openFolder(out);
    }
  }
  // A cancel ended the converted-files tool it interrupted (our own child, no one else's); what
  // it wrote goes too.
  if (!unfinishedOutput.isEmpty()) {
    // The removes run even when no output was written; QFile::remove then simply returns false.
    platform::AppClock().SleepMs(kCancelSettleMs);
    QFile::remove(unfinishedOutput);
    QFile::remove(unfinishedOutput + ".$$$");
  }
  // Cleared on every path that set it, so the next Run can start.
  running_ = false;
  return true;
}

}  // namespace postproc
