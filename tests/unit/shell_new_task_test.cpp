// The new task dialog's logic: what it shows, what it refuses, what "开始" fixes.
#include <QDir>
#include <QFileInfo>

#include "platform/registry.h"
#include "shell/new_task.h"
#include "shell/timer_work.h"
#include "tasks/list_files.h"
#include "support/shell_fixture.h"

using namespace app;

namespace {

class NewTaskTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseAlbum();
    session.programPath = testing_support::SandboxHome() + "bin/tesra";
    WriteFile(session.programPath, "program");
    for (const char* title : {"第1集-0001", "第1集-0002"}) {
      auto task = std::make_unique<tasks::Rmusic>();
      task->Title.set(title);
      task->SourceName.set("优酷网");
      task->ClipId.set("11");
      session.table.Append(std::move(task));
    }
  }

  bool Accept(NewTaskChoices choices) {
    return AcceptNewTask(session, choices, [this] { ++starts; });
  }

  int starts = 0;
};

TEST_F(NewTaskTest, WithoutPrefixesTheTitleAloneNamesEachFile) {
  NewTaskChoices choices = FillNewTask(session);
  choices.idPrefix = choices.sourcePrefix = false;
  choices.startNow = true;
  ASSERT_TRUE(Accept(choices));
  EXPECT_TRUE(QFileInfo::exists(session.album.albumFolder + "idf.dxq"));
  EXPECT_TRUE(QFileInfo::exists(session.album.albumFolder + "arf.dxq"));
  EXPECT_EQ(session.table[0].FileBase.get(), "第1集-0001");
  EXPECT_EQ(ReadFile(session.album.albumFolder + "dud00123.exe"), "program");
  EXPECT_EQ(session.list.RowCount(), 2);
  EXPECT_EQ(starts, 1);
  auto key = platform::RegistryKey::Open(platform::Hive::LocalMachine, "Software\\qorvi\\downloadset", false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadString("autostart"), "1");
  // The next opening shows the choices as they were made.
  const NewTaskChoices again = FillNewTask(session);
  EXPECT_FALSE(again.idPrefix);
  EXPECT_FALSE(again.sourcePrefix);
  EXPECT_TRUE(again.startNow);
}

// A first visit left by its dialog's "退出" or close box is no visit: no list state is written
// until "开始" was accepted, so the next start shows the dialog again.
TEST_F(NewTaskTest, TheListStateWaitsForTheFirstVisitsDialog) {
  session.openNewTaskDialog = true;
  QDir().mkpath(session.album.albumFolder);
  SaveListStateNow(session);
  EXPECT_FALSE(tasks::ReadListState(session.album.albumFolder));
  ASSERT_TRUE(Accept(FillNewTask(session)));
  SaveListStateNow(session);
  EXPECT_TRUE(tasks::ReadListState(session.album.albumFolder));
}

TEST_F(NewTaskTest, FoldersThatCannotHoldTheAlbumAreRefused) {
  struct Case {
    const char* name;
    QString folder;
    int localeId;
    const char* message;  // null: accepted
  };
  const QString home = testing_support::SandboxHome();
  const Case cases[] = {
      {"a hash", home + "a#b/", 2052, "路径中不能含有#等特殊字符,请重新设置下载目录"},
      {"Chinese on another locale", home + "视频/", 1033, "您当前系统语言不是简体中文,下载路径不能含有任何汉字"},
      {"Chinese on a Chinese system", home + "视频/", 2052, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.localeId = c.localeId;
    const qsizetype asked = dialogs.Asked().size();
    NewTaskChoices choices = FillNewTask(session);
    choices.folder = c.folder;
    EXPECT_EQ(Accept(choices), c.message == nullptr);
    if (c.message) {
      ASSERT_EQ(dialogs.Asked().size(), asked + 1);
      EXPECT_EQ(dialogs.Asked().last().text, QString::fromUtf8(c.message));
      EXPECT_EQ(dialogs.Asked().last().title, "错误");
    } else {
      EXPECT_TRUE(session.album.albumFolder.startsWith(c.folder));
    }
  }
}

TEST_F(NewTaskTest, WithoutAutoMergeTheWindowsDeleteSwitchEndsOffAndDisabled) {
  NewTaskChoices choices = FillNewTask(session);
  choices.autoMerge = false;
  choices.deleteAfterMerge = true;
  ASSERT_TRUE(Accept(choices));
  EXPECT_FALSE(session.window.TntCheckBox9);
  EXPECT_FALSE(session.window.TntCheckBox8);
  EXPECT_FALSE(session.window.TntCheckBox8Enabled);
  EXPECT_EQ(starts, 0);
}

}  // namespace
