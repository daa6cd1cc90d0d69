/*
 * Carries out the task list's commands on the session's list model and task table: start, pause,
 * redownload, delete, open, copy, play, preview and search. A row reaches its task through the
 * list's task id. Status is read from the list's status cell, while stop requests are flags on the
 * task (PauseRequest, ExternalStop, Stopping). Desktop actions go through the DesktopEffects
 * callbacks and are skipped when a callback is unset. Starting never launches a worker directly:
 * it marks a row as waiting and clears its pause request, and the start tick picks it up from
 * there.
 */
#include "shell/task_commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "engine/transfer/temp_file_lock.h"
#include "platform/clock.h"
#include "platform/desktop_shortcut.h"
#include "platform/dialog_service.h"
#include "service/address_escaping.h"
#include "shell/program_copy.h"
#include "tasks/build_task_list.h"
#include "tasks/file_base.h"
#include "tasks/list_files.h"
#include "tasks/status_texts.h"

namespace app {
namespace {

using tasks::kFlagClear;
using tasks::kFlagSet;
using tasks::TaskRow;
using namespace tasks::status;

const QString kDeleteTitle = "删除任务";

}  // namespace

QString SearchAddress(const QString& name, SearchEngine engine) {
  // Search engines read their queries as UTF-8; Baidu is told so, as it once took GBK.
  const QString escaped = QString::fromLatin1(service::EscapeQueryValue(name.toUtf8()));
  if (engine == SearchEngine::Baidu) return "https://v.baidu.com/v?ie=utf-8&word=" + escaped;
  return "https://www.google.com/search?q=" + escaped + "&tbm=vid";
}

TaskCommands::TaskCommands(Session& session, DesktopEffects effects)
    : session_(session), effects_(std::move(effects)) {}

tasks::Rmusic& TaskCommands::TaskOf(int row) {
  // Lookup goes through the row's task id, not the row number.
  return session_.table[session_.list.TaskIdOfRow(row)];
}

QString TaskCommands::Status(int row) const {
  return session_.list.Row(row).cells[TaskRow::StatusCell];
}

void TaskCommands::SetStatus(int row, const QString& status) {
  session_.list.SetCell(row, TaskRow::StatusCell, status);
}

QString TaskCommands::ProgramCopyPath() const { return app::ProgramCopyPath(session_); }

QString TaskCommands::TaskFile(int row, bool temporary) {
  const tasks::Rmusic& task = TaskOf(row);
  // The path is built as album folder + base name + extension. temporary appends ".bc", which
  // OpenContainingFolder uses for tasks that are not yet completed.
  return session_.album.albumFolder + tasks::BaseNameOf(task.FileBase.get()) +
         QString::fromLatin1(task.Ext.get()) + (temporary ? ".bc" : "");
}

bool TaskCommands::WriteDesktopShortcut() {
  const QString folder = session_.album.albumFolder;
  return platform::CreateDesktopShortcut(session_.album.AlbumName.trimmed(), ProgramCopyPath(), folder,
                                  session_.album.AlbumName);
}

// Shared by both start commands. It shows the busy tray icon, ensures the album folder exists, and
// copies the running program there once, making the copy executable for its owner. When
// TntCheckBox5 is on, the desktop shortcut is rewritten on every start.
void TaskCommands::PrepareStart() {
  if (effects_.showBusyTrayIcon) effects_.showBusyTrayIcon();
  QDir().mkpath(session_.album.albumFolder);
  const QString copy = ProgramCopyPath();
  if (!QFileInfo::exists(copy) && QFile::copy(session_.programPath, copy))
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner);
  if (session_.window.TntCheckBox5) WriteDesktopShortcut();
}

void TaskCommands::StartAll() {
  platform::ProcessPendingEvents();
  session_.DownloadsStarted = true;
  PrepareStart();
  // Only checked rows that are paused or stopped and have no worker attached become waiting.
  // Failed rows are left alone, unlike in StartSelected.
  for (int row = 0; row < session_.list.RowCount(); ++row) {
    const QString status = Status(row);
    if (!session_.list.Row(row).checked || (status != kPaused && status != kStopped)) continue;
    tasks::Rmusic& task = TaskOf(row);
    if (task.WorkerAttached != kFlagClear) continue;
    SetStatus(row, kWaiting);
    task.PauseRequest = kFlagClear;
  }
}

// Asks the task's worker to stop; `Stopping` only when a worker is attached to a running row.
void TaskCommands::StopTask(int row, const QString& status) {
  tasks::Rmusic& task = TaskOf(row);
  task.PauseRequest = kFlagSet;
  task.ExternalStop = kFlagSet;
  // The pause and external-stop flags and the task's status are set whatever the row shows.
  // Callers change the list cell themselves.
  if (Status(row) == kDownloading && task.WorkerAttached != kFlagClear) task.Stopping = kFlagSet;
  task.Status.set(status);
}

void TaskCommands::LogPaused(int row, const QString& suffix) {
  const TaskRow& r = session_.list.Row(row);
  session_.log.Add("暂停下载: " + r.cells[TaskRow::Name] + "-" + r.cells[TaskRow::Source] + suffix,
                   1);
}

void TaskCommands::PauseAll() {
  // The start tick must not pick up a row paused a moment ago.
  const bool startTickWasOn = session_.timers.Timer1.isActive();
  // The command is disabled for the loop and enabled again afterwards. The start tick is restarted
  // only if it was running before.
  session_.window.pauseAllEnabled = false;
  session_.timers.Timer1.stop();
  for (int row = 0; row < session_.list.RowCount(); ++row) {
    const QString status = Status(row);
    // Only downloading and waiting rows are touched; each gets the stop flags, the paused status
    // in task and list, and a log line.
    if (status != kDownloading && status != kWaiting) continue;
    StopTask(row, kPaused);
    SetStatus(row, kPaused);
    LogPaused(row, "");
  }
  session_.window.pauseAllEnabled = true;
  if (startTickWasOn) session_.timers.Timer1.start();
}

void TaskCommands::StartSelected(const QList<int>& selected) {
  PrepareStart();
  // Each selected row becomes checked, but only paused, stopped or failed rows without an attached
  // worker are set to waiting. PrepareStart runs even for an empty selection, which then shows
  // only the hint.
  for (int row : selected) {
    session_.list.SetChecked(row, true);
    session_.DownloadsStarted = true;
    const QString status = Status(row);
    tasks::Rmusic& task = TaskOf(row);
    if ((status == kPaused || status == kStopped || status == kFailed) &&
        task.WorkerAttached == kFlagClear) {
      task.PauseRequest = kFlagClear;
      SetStatus(row, kWaiting);
    }
  }
  if (selected.isEmpty())
    platform::Inform("请先选择一个视频\r\r如果您希望自动下载全部已勾选视频,请点击\"[全部开始]\"");
}

void TaskCommands::PauseSelected(const QList<int>& selected) {
  session_.window.pauseSelectedEnabled = false;
  for (int row : selected) {
    // StopTask runs on every selected row before the status test. Only downloading or waiting rows
    // get their list cell changed and a log line.
    StopTask(row, kPaused);
    const QString status = Status(row);
    if (status != kDownloading && status != kWaiting) continue;
    SetStatus(row, kPaused);
    LogPaused(row, " 等待重试");
  }
  session_.window.pauseSelectedEnabled = true;
}

void TaskCommands::Redownload(const QList<int>& selected) {
  for (int row : selected) {
    // Only failed rows are reset. Each one is set to waiting, checked, and given icon 0, and both
    // its final file and its temporary file are removed so the download restarts from scratch.
    if (Status(row) != kFailed) continue;
    tasks::Rmusic& task = TaskOf(row);
    task.PauseRequest = kFlagClear;
    task.Status.set(kWaiting);
    SetStatus(row, kWaiting);
    session_.list.SetIconIndex(row, 0);
    session_.list.SetChecked(row, true);
    QFile::remove(TaskFile(row, false));
    engine::RemoveUnlessLocked(TaskFile(row, true));  // not while another program writes it
  }
}

void TaskCommands::DeleteSelected(const QList<int>& selected) {
  // Deletion works only in grouping mode, and the question defaults to Yes.
  if (!session_.album.grouping) {
    platform::Inform("抱歉,删除功能只能在分组模式下使用", kDeleteTitle);
    return;
  }
  if (!platform::AskYesNo(
          "确定要删除当前选中的任务吗?\r\r\r注意:删除某个视频的部分任务后可能导致该视频剩下的分段无法"
          "自动合并,只能下载后手工合并,建议将不需要的视频的所有分段一次删除\r\r"
          "(删除下载目录里的dellist.dxq文件可以恢复本操作)",
          kDeleteTitle, platform::DialogAnswer::Yes))
    return;
  // Earlier deletions are read from the album folder and kept; the combined list is saved back
  // there.
  tasks::DeleteList deleted = tasks::DeleteList::Read(session_.album.albumFolder);
  // Selected rows are visited from last to first. Each task id is appended and its task is stopped
  // with the deleted status. Only downloading or waiting rows get their list cell changed and a
  // log line.
  for (auto row = selected.crbegin(); row != selected.crend(); ++row) {
    deleted.Append(session_.list.TaskIdOfRow(*row));
    StopTask(*row, kDeleted);
    const QString status = Status(*row);
    if (status != kDownloading && status != kWaiting) continue;
    SetStatus(*row, kDeleted);
    LogPaused(*row, " 等待重试");
  }
  QDir().mkpath(session_.album.albumFolder);
  deleted.Save(session_.album.albumFolder);
  // Regrouping runs after the save, with the updated delete list and the session's group counter.
  tasks::RegroupTaskList(session_.table, session_.album, deleted, session_.list,
                         &session_.groupCounter);
}

void TaskCommands::CreateDesktopShortcut() {
  // The confirmation appears only when the shortcut was created.
  if (!WriteDesktopShortcut()) return;
  platform::Inform("已经在您的桌面创建了本下载器的快捷方式\r\r快捷方式名:" +
                   session_.album.AlbumName.trimmed() + "\r\r" +
                   "如果您下次需要继续下载,只需双击桌面的快捷方式即可,您也可以随时删除它");
}

void TaskCommands::OpenAlbumFolder() {
  if (effects_.open) effects_.open(session_.album.albumFolder, {});
}

void TaskCommands::OpenContainingFolder(const QList<int>& selected) {
  if (selected.isEmpty()) return;
  const int row = selected.first();
  const QString status = TaskOf(row).Status.get();
  // Status comes from the task, not the list cell. Completed or finished tasks point at the final
  // file, all others at the ".bc" file. When that file is absent, the album folder opens instead.
  const QString file = TaskFile(row, status != kCompleted && status != kFinished);
  if (!QFileInfo::exists(file)) return OpenAlbumFolder();
  if (effects_.open) effects_.open(file, "path");
}

void TaskCommands::CopyAddress(const QList<int>& selected) {
  if (selected.isEmpty() || !effects_.copyToClipboard) return;
  // Only the first selected row's last address is copied, trimmed.
  effects_.copyToClipboard(TaskOf(selected.first()).LastUrl.get().trimmed());
}

void TaskCommands::Play(const QList<int>& selected) {
  if (selected.isEmpty()) return;
  const int row = selected.first();
  // Plays only when the percent cell reads exactly "100%". If both an .mp4 and an .flv exist, both
  // are opened.
  if (session_.list.Row(row).cells[TaskRow::Percent] != "100%" || !effects_.open) return;
  const QString base = session_.album.albumFolder + tasks::BaseNameOf(TaskOf(row).FileBase.get());
  for (const char* ext : {".mp4", ".flv"})
    if (QFileInfo::exists(base + ext)) effects_.open(base + ext, {});
}

void TaskCommands::Preview(const QList<int>& selected) {
  if (selected.isEmpty() || !effects_.open) return;
  const QString page = TaskOf(selected.first()).PageUrl.get();
  // Everything from "&format=" onward is dropped, so "page?id=1&format=hd" becomes "page?id=1".
  const qsizetype cut = page.indexOf("&format=");
  const QString address = cut < 0 ? page : page.left(cut);
  // The page address comes from the service: only a web page is handed to the desktop.
  const QString scheme = QUrl(address.trimmed()).scheme().toLower();
  // Any other scheme, or none, is ignored without a message.
  if (scheme == "http" || scheme == "https") effects_.open(address, {});
}

void TaskCommands::Search(const QList<int>& selected, SearchEngine engine) {
  if (selected.isEmpty() || !effects_.open) return;
  effects_.open(SearchAddress(session_.list.Row(selected.first()).cells[TaskRow::Name], engine), {});
}

void TaskCommands::DoubleClick(const QList<int>& selected) {
  if (selected.isEmpty()) return;
  // The status is trimmed before matching. A downloading row pauses only while the pause command
  // is enabled. Paused, stopped and failed rows start, a finished row plays, and any other status
  // does nothing.
  const QString status = Status(selected.first()).trimmed();
  if (status == kDownloading) {
    if (session_.window.pauseSelectedEnabled) PauseSelected(selected);
  } else if (status == kPaused || status == kStopped || status == kFailed) {
    StartSelected(selected);
  } else if (status == kFinished) {
    Play(selected);
  }
}

}  // namespace app
