/*
 * Handles closing the main window. QueryClose asks whether to close, with a stronger warning while
 * a merge runs, and may offer a desktop shortcut for unfinished work. CloseMainWindow then runs
 * the teardown in a fixed order: it hides the window, flags the merge as closing, stops the
 * timers, settles allDone, runs the injected save steps, optionally removes the album's working
 * files, pauses everything, and pumps events with a wait so the workers can react. Row state comes
 * from the list model's status cells, compared as exact strings against the status constants.
 */
#include "shell/shutdown.h"

#include <QDir>
#include <QFile>

#include "platform/clock.h"
#include "platform/desktop_shortcut.h"
#include "platform/dialog_service.h"
#include "platform/locale_codepage.h"
#include "tasks/status_texts.h"

namespace app {
namespace {

using platform::DialogAnswer;
using tasks::TaskRow;

const QString kExitQuestion = "确定要关闭Vemlor下载器吗?";

QString StatusOf(const tasks::TaskListModel& list, int row) {
  return list.Row(row).cells[TaskRow::StatusCell];
}

// Offered only when a checked row is still waiting, downloading or paused and no shortcut with the
// album's name exists yet; the question defaults to No. The shortcut targets the program copy in
// the album folder, named from the album id.
void OfferDesktopShortcut(Session& session) {
  const QString name = session.album.AlbumName.trimmed();
  if (!HasUnfinishedCheckedRow(session.list) ||
      QFile::exists(platform::DesktopShortcutPath(name)))
    return;
  if (!platform::AskYesNo("还有下载任务没有完成,是否在桌面创建一个快捷方式,方便您以后继续下载?"
                          "\r\r专辑下载目录内有本下载器程序的备份,您也可以运行其来继续下载",
                          "询问", DialogAnswer::No))
    return;
  const QString& folder = session.album.albumFolder;
  platform::CreateDesktopShortcut(name, folder + "dud00" + session.album.AlbumId + ".exe", folder,
                                  session.album.AlbumName);
}

// allDone is only ever cleared here. Unlike HasUnfinishedCheckedRow, stopped and failed rows count
// as unfinished, and the checked state is ignored.
void ClearAllDoneOnUnfinishedRow(Session& session) {
  static const QStringList kUnfinished = {tasks::status::kWaiting, tasks::status::kDownloading,
                                             tasks::status::kPaused, tasks::status::kStopped,
                                             tasks::status::kFailed};
  for (int row = 0; row < session.list.RowCount(); ++row) {
    if (kUnfinished.contains(StatusOf(session.list, row))) {
      session.allDone = false;
      return;
    }
  }
}

// Removes what only served the unfinished downloads; the downloaded and merged files stay.
void CleanUp(Session& session) {
  const QString& folder = session.album.albumFolder;
  if (folder.isEmpty()) return;  // no album: the names below would be taken in the working folder
  // Names are appended directly, so albumFolder must end with a separator.
  for (const char* file : {"clog.dxq", "log.dxq", "ylog.dxq", "idf.dxq", "arf.dxq", "idlist.dxq"})
    QFile::remove(folder + file);
  QDir(folder + "cntv").removeRecursively();
  QFile::remove(folder + platform::Form936(session.album.AlbumName) + ".url");
  QFile::remove(platform::DesktopShortcutPath(session.album.AlbumName.trimmed()));
  const QString& plain = session.album.plainAlbumFolder;
  // On an English locale the folder is renamed to its plain form when that form differs; if the
  // rename fails, the folder stays where it is.
  if (platform::IsEnglishLocale(session.localeId) && !plain.isEmpty() && plain != folder)
    QDir().rename(folder, plain);
}

}  // namespace

bool HasUnfinishedCheckedRow(const tasks::TaskListModel& list) {
  static const QStringList kRunning = {tasks::status::kWaiting, tasks::status::kDownloading,
                                          tasks::status::kPaused};
  // Only checked rows count, and only with one of the three running statuses.
  for (int row = 0; row < list.RowCount(); ++row)
    if (list.Row(row).checked && kRunning.contains(StatusOf(list, row))) return true;
  return false;
}

bool QueryClose(Session& session) {
  // During a merge the warning is always asked; otherwise the question is asked only when
  // TntCheckBox4 is on.
  if (session.merge.mergeRunning) {
    if (!platform::AskYesNo("发现当前有下载任务正在执行合并操作,如果此时关闭可能导致合并失败"
                            "(下次启动时可以继续合并)\r\r" + kExitQuestion,
                            "退出提示"))
      return false;
  } else if (session.window.TntCheckBox4 && !platform::AskYesNo(kExitQuestion, "退出")) {
    return false;
  }
  // Declining the shortcut offer does not cancel the close.
  OfferDesktopShortcut(session);
  return true;
}

void CloseMainWindow(Session& session, const ShutdownServices& services) {
  session.window.visible = false;
  // The merge's closing flag is raised before the timers stop, and one event pass follows to let
  // queued work settle.
  session.merge.closing = true;
  session.timers.StopAll();
  platform::ProcessPendingEvents();

  // allDone must be settled before CleanUp. CleanUp runs only when TntCheckBox12 is on, every row
  // is finished, and downloads were started in this run.
  ClearAllDoneOnUnfinishedRow(session);
  if (services.saveListState) services.saveListState(session);
  if (services.saveSettings) services.saveSettings(session);
  if (session.window.TntCheckBox12 && session.allDone && session.DownloadsStarted) CleanUp(session);

  // Pausing comes after the saves, so the saved list state holds the statuses rows had before the
  // close paused them.
  if (services.pauseAll) services.pauseAll(session);
  // Fixed event passes around a one-second wait give stopping workers time to see their pause
  // flags.
  for (int i = 0; i < 3; ++i) platform::ProcessPendingEvents();
  platform::WaitWithEvents(1000);
  for (int i = 0; i < 2; ++i) platform::ProcessPendingEvents();
}

}  // namespace app
