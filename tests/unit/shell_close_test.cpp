/*
 * Tests the closing of the main window. QueryClose decides whether closing may go ahead, asking
 * through the scripted dialog double about a running merge, the exit prompt, or a desktop shortcut
 * when unfinished rows remain. CloseMainWindow runs the injected save and pause services and may
 * clean up the album folder. CloseTest fills the task list with rows of a given status and checked
 * state, records the order in which the services run, and collects the dialog titles.
 */
#include <QFileInfo>

#include "platform/desktop_shortcut.h"
#include "shell/shutdown.h"
#include "shell/timer_work.h"
#include "support/shell_fixture.h"

using namespace app;
using platform::DialogAnswer;
using tasks::TaskRow;

namespace {

class CloseTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseAlbum();
    // Creates the album folder so that the shortcut and clean-up tests can write into it.
    QDir().mkpath(session.album.albumFolder);
  }

  // Rebuilds the list between BeginBuild and EndBuild, captioning rows "1", "2", … and setting
  // only their status cell and checkbox.
  void Rows(std::initializer_list<std::pair<const char*, bool>> rows) {
    session.list.Clear();
    session.list.BeginBuild();
    int id = 0;
    for (const auto& [status, checked] : rows) {
      TaskRow row;
      row.caption = QString::number(++id);
      row.cells[TaskRow::StatusCell] = status;
      row.checked = checked;
      session.list.AppendRow(row);
    }
    session.list.EndBuild();
  }

  // Each service appends a label to `calls`, so a test can check the order in which list save,
  // settings save and pause run.
  ShutdownServices Recording() {
    return {[this](Session&) { calls << "save list"; },
            [this](Session&) { calls << "save settings"; },
            [this](Session&) { calls << "pause all"; }};
  }

  QStringList Titles() const {
    QStringList titles;
    for (const auto& request : dialogs.Asked()) titles << request.title;
    return titles;
  }

  QStringList calls;
};

TEST_F(CloseTest, NothingToAskWhenThePromptIsOffAndNothingIsUnfinished) {
  // Only finished, waiting and stopped rows, with the exit prompt off, so no question is asked.
  Rows({{"下载完毕", true}, {"等待", false}, {"停止", true}});
  EXPECT_TRUE(QueryClose(session));
  EXPECT_TRUE(dialogs.Asked().isEmpty());
}

TEST_F(CloseTest, ARunningMergeAsksFirstAndNoRefuses) {
  session.merge.mergeRunning = true;
  session.window.TntCheckBox4 = true;
  dialogs.Script(DialogAnswer::No);
  EXPECT_FALSE(QueryClose(session));
  EXPECT_EQ(Titles(), QStringList{"退出提示"});
  // The merge warning ends with the plain exit question, and No refuses the close.
  EXPECT_TRUE(dialogs.Asked()[0].text.endsWith("\r\r确定要关闭Vemlor下载器吗?"));
}

TEST_F(CloseTest, ExitPromptAsksWhenChecked) {
  session.window.TntCheckBox4 = true;
  dialogs.Script(DialogAnswer::No);
  EXPECT_FALSE(QueryClose(session));
  dialogs.Script(DialogAnswer::Yes);
  EXPECT_TRUE(QueryClose(session));
  // Both answers show the same title: No returns false and Yes returns true.
  EXPECT_EQ(Titles(), (QStringList{"退出", "退出"}));
  EXPECT_EQ(dialogs.Asked()[0].text, "确定要关闭Vemlor下载器吗?");
}

TEST_F(CloseTest, UnfinishedDownloadsOfferADesktopShortcutOnce) {
  Rows({{"下载完毕", true}, {"暂停", true}});
  EXPECT_TRUE(QueryClose(session));  // the default answer is No
  ASSERT_EQ(Titles(), QStringList{"询问"});
  EXPECT_EQ(dialogs.Asked()[0].defaultButton, DialogAnswer::No);
  EXPECT_FALSE(QFileInfo::exists(platform::DesktopShortcutPath("海贼王")));

  dialogs.Script(DialogAnswer::Yes);
  EXPECT_TRUE(QueryClose(session));
  const QByteArray launcher = ReadFile(platform::DesktopShortcutPath("海贼王"));
  // The launcher points at a program path under the album name, and it is made executable.
  EXPECT_TRUE(launcher.contains(QString("海贼王/dud00123.exe").toUtf8())) << launcher.toStdString();
  EXPECT_TRUE(QFileInfo(platform::DesktopShortcutPath("海贼王")).isExecutable());

  EXPECT_TRUE(QueryClose(session));  // the shortcut exists now: no third question
  EXPECT_EQ(dialogs.Asked().size(), 2);
}

TEST_F(CloseTest, CloseSavesPausesAndWaitsInOrder) {
  Rows({{"下载中", true}});
  CloseMainWindow(session, Recording());
  EXPECT_EQ(calls, (QStringList{"save list", "save settings", "pause all"}));
  EXPECT_FALSE(session.allDone);
  // After closing, Timer1 is stopped, allDone stays false and the window is hidden.
  EXPECT_FALSE(session.timers.Timer1.isActive());
  EXPECT_FALSE(session.window.visible);
  // The fake clock has moved on by at least a second, so the close waits after pausing.
  EXPECT_GE(clock.NowMs(), 1000);
}

// In proxy-setup mode there is no album folder: closing saves no list and cleans nothing, where
// an empty folder would mean the working folder.
TEST_F(CloseTest, ProxySetupModeSavesNoListAndCleansNothing) {
  const QString working = testing_support::SandboxHome() + "working/";
  WriteFile(working + "log.dxq", "someone's file");
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(working));
  session.proxySetupMode = true;
  session.album.albumFolder.clear();
  session.window.TntCheckBox12 = true;
  session.DownloadsStarted = true;
  // Only the list saver is passed; the working folder must still hold only its own file
  // afterwards.
  CloseMainWindow(session, {SaveListStateNow, {}, {}});
  // Restores the working directory before asserting, so a failed check cannot leave later tests in
  // the sandbox folder.
  QDir::setCurrent(before);
  EXPECT_EQ(QDir(working).entryList(QDir::Files), QStringList{"log.dxq"});
}

TEST_F(CloseTest, CleanUpOnlyWhenSwitchedOnAllDoneAndDownloadsStarted) {
  const QString folder = session.album.albumFolder;
  const QStringList listFiles = {"clog.dxq", "log.dxq", "ylog.dxq", "idf.dxq", "arf.dxq",
                                 "idlist.dxq"};
  const auto layOut = [&] {
    for (const QString& file : listFiles) WriteFile(folder + file);
    WriteFile(folder + "cntv/cache.text");
    WriteFile(folder + "海贼王.url");
    WriteFile(folder + "11.优酷网-第1集-0001.flv", "video");
    WriteFile(folder + "dellist.dxq");
    WriteFile(platform::DesktopShortcutPath("海贼王"));
  };
  session.window.TntCheckBox12 = true;
  session.DownloadsStarted = true;

  layOut();
  Rows({{"下载完毕", true}, {"停止", false}});  // an unchecked stopped row still counts
  CloseMainWindow(session, {});
  // Clean-up is skipped while allDone is false, even though the switch is on and downloads have
  // started.
  EXPECT_TRUE(QFileInfo::exists(folder + "ylog.dxq"));

  session.allDone = true;
  Rows({{"下载完毕", true}, {"删除", false}});
  CloseMainWindow(session, {});
  // With allDone set, the list files, the cntv cache folder, the .url file and the desktop
  // shortcut go, while the video and dellist.dxq stay.
  for (const QString& file : listFiles) EXPECT_FALSE(QFileInfo::exists(folder + file)) << file;
  EXPECT_FALSE(QFileInfo::exists(folder + "cntv"));
  EXPECT_FALSE(QFileInfo::exists(folder + "海贼王.url"));
  EXPECT_FALSE(QFileInfo::exists(platform::DesktopShortcutPath("海贼王")));
  EXPECT_TRUE(QFileInfo::exists(folder + "11.优酷网-第1集-0001.flv"));
  EXPECT_TRUE(QFileInfo::exists(folder + "dellist.dxq"));
}

TEST_F(CloseTest, EnglishLocalesGiveTheFolderItsPlainNameAfterCleanUp) {
  // With locale 1033, clean-up moves the album folder's contents to plainAlbumFolder and leaves
  // the original folder gone.
  session.localeId = 1033;
  session.window.TntCheckBox12 = true;
  session.DownloadsStarted = true;
  session.album.plainAlbumFolder = session.window.TntEdit1 + "One Piece/";
  WriteFile(session.album.albumFolder + "clip.flv", "video");
  CloseMainWindow(session, {});
  EXPECT_TRUE(QFileInfo::exists(session.window.TntEdit1 + "One Piece/clip.flv"));
  EXPECT_FALSE(QFileInfo::exists(session.album.albumFolder));
}

}  // namespace
