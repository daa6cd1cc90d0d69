/*
 * Tests TaskCommands, the per-row and whole-list actions of the download list. CommandsTest builds
 * a grouped list from four tasks, three segments of clip 11 and one of clip 12, each with file
 * base "baseN" and segment number N+1. It injects callbacks that record opened targets, clipboard
 * text and busy-icon requests. Each test sets row statuses on the list cells, runs a command, then
 * checks the cells, task fields and flags, log entries, dialogs asked and files on disk.
 */
#include <QFileInfo>

#include "platform/desktop_shortcut.h"
#include "shell/task_commands.h"
#include "support/shell_fixture.h"
#include "tasks/build_task_list.h"
#include "tasks/file_base.h"
#include "tasks/list_files.h"

using namespace app;
using tasks::kFlagClear;
using tasks::kFlagSet;
using tasks::TaskRow;

namespace {

class CommandsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseAlbum();
    // A program file in the sandbox, which StartAll copies to ProgramCopyPath.
    session.programPath = testing_support::SandboxHome() + "tesra";
    WriteFile(session.programPath, "program");
    // Two clips: three segments of clip 11, one of clip 12.
    for (const char* title : {"第1集-0001", "第1集-0002", "第1集-0003", "第2集-0001"}) {
      auto task = std::make_unique<tasks::Rmusic>();
      task->Title.set(title);
      task->SourceName.set("优酷网");
      task->ClipId.set(QString(title).startsWith("第1") ? "11" : "12");
      // The "&format=super" part is what Preview later drops from the page it opens.
      task->PageUrl.set("http://127.0.0.1/v?id=1&format=super");
      // Surrounding spaces, so that CopyAddress can be seen to trim them.
      task->LastUrl.set("  http://127.0.0.1/a.flv ");
      task->Ext.set(".flv");
      tasks::Rmusic& added = session.table.Append(std::move(task));
      // Set after Append because Append assigns Id, so task N gets "baseN" and segment number N+1;
      // the log then names task 0 as segment 0001.
      added.FileBase.set(QString("base%1").arg(added.Id));
      added.SegmentNo = added.Id + 1;
    }
    Build(true);
  }

  void Build(bool grouping) {
    session.list.Clear();
    // Builds with the given grouping, locale id 2052 and the session's shared group counter, so
    // group ids keep rising across rebuilds.
    tasks::BuildTaskList(session.table, session.album, session.list,
                         {grouping, 2052, &session.groupCounter});
  }

  void SetRows(std::initializer_list<const char*> statuses) {
    int row = 0;
    // Statuses go to rows 0, 1, … in list order.
    for (const char* status : statuses) session.list.SetCell(row++, TaskRow::StatusCell, status);
  }

  QString Status(int row) const { return session.list.Row(row).cells[TaskRow::StatusCell]; }

  TaskCommands Commands() {
    return TaskCommands(session, {[this](const QString& target, const QString& mode) {
                                    // An open with a mode is recorded as "mode:target"; a plain
                                    // open is recorded as just the target.
                                    opened << (mode.isEmpty() ? target : mode + ":" + target);
                                  },
                                  [this](const QString& text) { clipboard = text; },
                                  [this] { ++busyIcons; }});
  }

  QStringList opened;
  QString clipboard;
  int busyIcons = 0;
};

TEST_F(CommandsTest, StartAllWaitsCheckedPausedAndStoppedRowsOnly) {
  SetRows({"暂停", "停止", "失败", "暂停"});
  session.table[0].PauseRequest = kFlagSet;
  session.table[3].WorkerAttached = kFlagSet;  // its worker is still winding down
  session.list.SetChecked(1, false);
  session.window.TntCheckBox5 = true;
  Commands().StartAll();
  // Only row 0 starts: it is paused and checked, so it waits with its pause flag cleared. Row 1 is
  // unchecked, row 2 has failed, and row 3 still has a worker attached.
  EXPECT_EQ(Status(0), "等待");
  EXPECT_EQ(session.table[0].PauseRequest, kFlagClear);
  EXPECT_EQ(Status(1), "停止");
  EXPECT_EQ(Status(2), "失败");
  EXPECT_EQ(Status(3), "暂停");
  EXPECT_TRUE(session.DownloadsStarted);
  EXPECT_EQ(busyIcons, 1);
  // After StartAll, the program copy exists and is executable, and the desktop shortcut has been
  // created.
  EXPECT_EQ(ReadFile(Commands().ProgramCopyPath()), "program");
  EXPECT_TRUE(QFileInfo(Commands().ProgramCopyPath()).isExecutable());
  EXPECT_TRUE(QFileInfo::exists(platform::DesktopShortcutPath("海贼王")));
}

TEST_F(CommandsTest, PauseAllStopsRunningAndWaitingRows) {
  SetRows({"下载中", "等待", "下载完毕", "失败"});
  session.table[0].WorkerAttached = kFlagSet;
  session.timers.Timer1.start();
  Commands().PauseAll();
  EXPECT_EQ(Status(0), "暂停");
  EXPECT_EQ(Status(1), "暂停");
  EXPECT_EQ(Status(2), "下载完毕");
  // A row with a worker gets Stopping. A waiting row without one gets the pause and external-stop
  // flags and a paused task status directly. The finished row is not touched.
  EXPECT_EQ(session.table[0].Stopping, kFlagSet);
  EXPECT_EQ(session.table[1].Stopping, kFlagClear);  // no worker to stop
  EXPECT_EQ(session.table[1].PauseRequest, kFlagSet);
  EXPECT_EQ(session.table[1].ExternalStop, kFlagSet);
  EXPECT_EQ(session.table[1].Status.get(), "暂停");
  EXPECT_EQ(session.table[2].PauseRequest, kFlagClear);
  // One log entry per paused row, using the segment number and icon index 1.
  ASSERT_EQ(session.log.Entries().size(), 2u);
  EXPECT_EQ(session.log.Entries()[0].message, "暂停下载: 第0001段-优酷网");
  EXPECT_EQ(session.log.Entries()[0].iconIndex, 1);
  // Timer1 keeps running, and pause-all stays enabled.
  EXPECT_TRUE(session.timers.Timer1.isActive());
  EXPECT_TRUE(session.window.pauseAllEnabled);
}

TEST_F(CommandsTest, StartSelectedRestartsFailedRowsAndAsksForASelection) {
  SetRows({"失败", "暂停", "下载中", "停止"});
  session.list.SetChecked(0, false);
  session.table[1].WorkerAttached = kFlagSet;
  Commands().StartSelected({0, 1, 2});
  // The failed row is restarted and checked. The paused row with a worker still attached and the
  // downloading row are unchanged. An empty selection brings up a dialog instead.
  EXPECT_EQ(Status(0), "等待");
  EXPECT_TRUE(session.list.Row(0).checked);
  EXPECT_EQ(Status(1), "暂停");
  EXPECT_EQ(Status(2), "下载中");
  EXPECT_TRUE(dialogs.Asked().isEmpty());

  Commands().StartSelected({});
  ASSERT_EQ(dialogs.Asked().size(), 1);
  EXPECT_EQ(dialogs.Asked()[0].text,
            "请先选择一个视频\r\r如果您希望自动下载全部已勾选视频,请点击\"[全部开始]\"");
}

TEST_F(CommandsTest, PauseSelectedOnAFinishedRowOnlyMarksTheTask) {
  SetRows({"下载完毕", "等待", "停止", "停止"});
  Commands().PauseSelected({0, 1});
  EXPECT_EQ(Status(0), "下载完毕");
  // The list still shows the finished row as finished, but its task is marked paused and gets a
  // pause request. The waiting row pauses, and its log message carries an extra suffix.
  EXPECT_EQ(session.table[0].Status.get(), "暂停");
  EXPECT_EQ(session.table[0].PauseRequest, kFlagSet);
  EXPECT_EQ(Status(1), "暂停");
  ASSERT_EQ(session.log.Entries().size(), 1u);
  EXPECT_EQ(session.log.Entries()[0].message, "暂停下载: 第0002段-优酷网 等待重试");
}

TEST_F(CommandsTest, RedownloadRemovesTheFilesOfFailedRows) {
  SetRows({"失败", "暂停", "停止", "停止"});
  session.list.SetChecked(0, false);
  session.list.SetIconIndex(0, 2);
  WriteFile(session.album.albumFolder + "base0.flv");
  WriteFile(session.album.albumFolder + "base0.flv.bc");
  WriteFile(session.album.albumFolder + "base1.flv.bc");
  Commands().Redownload({0, 1});
  // The failed row goes back to waiting, checked, with icon 0, and its .flv and .flv.bc files are
  // removed. The paused row and its .bc file are left alone.
  EXPECT_EQ(Status(0), "等待");
  EXPECT_EQ(session.table[0].Status.get(), "等待");
  EXPECT_TRUE(session.list.Row(0).checked);
  EXPECT_EQ(session.list.Row(0).iconIndex, 0);
  EXPECT_FALSE(QFileInfo::exists(session.album.albumFolder + "base0.flv"));
  EXPECT_FALSE(QFileInfo::exists(session.album.albumFolder + "base0.flv.bc"));
  EXPECT_EQ(Status(1), "暂停");
  EXPECT_TRUE(QFileInfo::exists(session.album.albumFolder + "base1.flv.bc"));
}

// A clip id from the service that points out of the album folder names a file inside it.
TEST_F(CommandsTest, RedownloadDeletesNothingOutsideTheAlbumFolder) {
  const QString victim = session.album.albumFolder + "../victim-x.flv";
  WriteFile(victim);
  session.table[0].ClipId.set("../victim");
  session.table[0].Title.set("x");
  // Recomputes file bases from clip id and title; the checks below require the result to hold no
  // '/' and the file outside the folder to survive.
  tasks::AssignFileBases(session.table, true, false);
  SetRows({"失败", "停止", "停止", "停止"});
  Commands().Redownload({0});
  EXPECT_TRUE(QFileInfo::exists(victim));
  EXPECT_FALSE(session.table[0].FileBase.get().contains('/'));
}

TEST_F(CommandsTest, DeleteHidesRowsRemembersThemAndComesBackWithoutTheList) {
  SetRows({"停止", "等待", "停止", "停止"});
  dialogs.Script(platform::DialogAnswer::Yes);
  Commands().DeleteSelected({0, 1});
  EXPECT_EQ(dialogs.Asked()[0].title, "删除任务");
  // The delete list stores the selected task ids as CRLF lines, in the order 1 then 0.
  EXPECT_EQ(ReadFile(session.album.albumFolder + tasks::kDeleteListFile), "1\r\n0\r\n");
  EXPECT_EQ(Status(0), "停止");  // only running and waiting rows show it
  EXPECT_EQ(Status(1), "删除");
  EXPECT_EQ(session.table[0].Status.get(), "删除");
  // Deleted rows lose their group (id 0), whatever their shown status.
  EXPECT_EQ(session.list.Row(0).groupId, 0);
  EXPECT_EQ(session.list.Row(1).groupId, 0);
  ASSERT_EQ(session.list.rowCount(), 2);  // both groups stay, clip 11 shows one segment
  EXPECT_EQ(session.list.rowCount(session.list.index(0, 0)), 1);
  EXPECT_EQ(session.list.GroupIds(), (QList<int>{135003, 135004}));  // the counter went on

  Build(true);  // next start: still hidden
  EXPECT_EQ(session.list.Row(0).groupId, 0);
  // Once the delete list file is gone, the next build shows the row in a group again.
  QFile::remove(session.album.albumFolder + tasks::kDeleteListFile);
  Build(true);
  EXPECT_NE(session.list.Row(0).groupId, 0);
}

TEST_F(CommandsTest, DeleteNeedsGroupingAndAYes) {
  Build(false);
  // Without grouping, the command only shows a message.
  Commands().DeleteSelected({0});
  ASSERT_EQ(dialogs.Asked().size(), 1);
  EXPECT_EQ(dialogs.Asked()[0].text, "抱歉,删除功能只能在分组模式下使用");
  Build(true);
  dialogs.Script(platform::DialogAnswer::No);
  Commands().DeleteSelected({0});
  // Answering No writes no delete list and sets no pause flag.
  EXPECT_FALSE(QFileInfo::exists(session.album.albumFolder + tasks::kDeleteListFile));
  EXPECT_EQ(session.table[0].PauseRequest, kFlagClear);
}

TEST_F(CommandsTest, PlayOpensOnlyFinishedFilesMp4First) {
  WriteFile(session.album.albumFolder + "base0.flv");
  WriteFile(session.album.albumFolder + "base0.mp4");
  // Play needs "100%" in the Percent cell, then opens the mp4 before the flv.
  session.list.SetCell(0, TaskRow::Percent, "99%");
  Commands().Play({0});
  EXPECT_TRUE(opened.isEmpty());
  session.list.SetCell(0, TaskRow::Percent, "100%");
  Commands().Play({0});
  EXPECT_EQ(opened, (QStringList{session.album.albumFolder + "base0.mp4",
                                 session.album.albumFolder + "base0.flv"}));
}

TEST_F(CommandsTest, RowCommandsOpenCopyAndSearch) {
  Commands().OpenContainingFolder({0});  // no file yet: the album folder
  WriteFile(session.album.albumFolder + "base0.flv.bc");
  Commands().OpenContainingFolder({0});
  // Preview opens the page address without its "&format=super" part.
  Commands().Preview({0});
  // Searches use row 3's text, percent-encoded, in each engine's query address.
  Commands().Search({3}, SearchEngine::Baidu);
  Commands().Search({3}, SearchEngine::Google);
  Commands().CopyAddress({0});
  // An empty selection copies nothing, so the clipboard keeps row 0's trimmed address.
  Commands().CopyAddress({});
  EXPECT_EQ(opened, (QStringList{session.album.albumFolder,
                                 "path:" + session.album.albumFolder + "base0.flv.bc",
                                 "http://127.0.0.1/v?id=1",
                                 "https://v.baidu.com/v?ie=utf-8&word=%E7%AC%AC0004%E6%AE%B5",
                                 "https://www.google.com/search?q=%E7%AC%AC0004%E6%AE%B5&tbm=vid"}));
  EXPECT_EQ(clipboard, "http://127.0.0.1/a.flv");
  // Space and '/' are percent-encoded, while '-', '.' and '_' are kept as they are.
  EXPECT_EQ(SearchAddress("a b-c.d_e/f", SearchEngine::Baidu),
            "https://v.baidu.com/v?ie=utf-8&word=a%20b-c.d_e%2Ff");
}

// A page address from the service is opened only when it is a web page.
TEST_F(CommandsTest, PreviewOpensOnlyWebAddresses) {
  // Only an http or https address is opened, with the scheme matched regardless of case; file
  // paths, file URLs and script URLs are skipped.
  for (const char* page : {"file:///etc/passwd", "/home/user/x.desktop", "javascript:alert(1)",
                           "HTTPS://example.invalid/p.htm"}) {
    session.table[0].PageUrl.set(QString::fromLatin1(page));
    Commands().Preview({0});
  }
  EXPECT_EQ(opened, QStringList{"HTTPS://example.invalid/p.htm"});
}

TEST_F(CommandsTest, DoubleClickFollowsTheRowStatus) {
  SetRows({"下载中", "失败", "下载完毕", "等待"});
  // A downloading row pauses, a failed row goes back to waiting, a finished row at 100% plays its
  // file, and a waiting row stays waiting.
  Commands().DoubleClick({0});
  EXPECT_EQ(Status(0), "暂停");
  Commands().DoubleClick({1});
  EXPECT_EQ(Status(1), "等待");
  session.list.SetCell(2, TaskRow::Percent, "100%");
  WriteFile(session.album.albumFolder + "base2.flv");
  Commands().DoubleClick({2});
  EXPECT_EQ(opened, QStringList{session.album.albumFolder + "base2.flv"});
  Commands().DoubleClick({3});
  EXPECT_EQ(Status(3), "等待");
}

TEST_F(CommandsTest, DesktopShortcutCommandTellsItsName) {
  // Creates the shortcut named after the album, reports that name in a dialog, and points the
  // shortcut at the program copy.
  Commands().CreateDesktopShortcut();
  ASSERT_EQ(dialogs.Asked().size(), 1);
  EXPECT_TRUE(dialogs.Asked()[0].text.startsWith(
      "已经在您的桌面创建了本下载器的快捷方式\r\r快捷方式名:海贼王\r\r"));
  EXPECT_TRUE(ReadFile(platform::DesktopShortcutPath("海贼王")).contains("dud00123.exe"));
}

}  // namespace
