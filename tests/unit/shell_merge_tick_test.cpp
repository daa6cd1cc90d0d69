// The merge tick: joiners in place, one merge pass at a time, and what happens without joiners.
#include <QDir>
#include <QFileInfo>

#include "shell/merge_tick.h"
#include "support/shell_fixture.h"

using namespace app;

namespace {

class MergeTickTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseAlbum();
    session.installFolder = testing_support::SandboxHome() + "install/";
    QDir().mkpath(session.toolFolder);
    QDir().mkpath(session.album.albumFolder);
    services.fetchMissingJoiners = [this](Session&) { ++fetches; };
    services.startMerge = [this](Session&) { ++starts; };
  }

  MergeTickServices services;
  int fetches = 0;
  int starts = 0;
};

TEST_F(MergeTickTest, JoinersBesideTheProgramAreCopiedOnceAndAPassStarts) {
  WriteFile(session.installFolder + "flvjoin.exe", "joiner 1");
  WriteFile(session.installFolder + "mp4join.exe", "joiner 1");
  MergeTick(session, services);
  EXPECT_EQ(ReadFile(session.toolFolder + "flvjoin.exe"), "joiner 1");
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(fetches, 0);
  EXPECT_TRUE(QFileInfo::exists(session.album.albumFolder + "ylog.dxq"));

  WriteFile(session.installFolder + "flvjoin.exe", "joiner 2");
  MergeTick(session, services);  // the pass still runs: no second one, and no second copy
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ReadFile(session.toolFolder + "flvjoin.exe"), "joiner 1");
  session.merge.mergeRunning = false;
  MergeTick(session, services);
  EXPECT_EQ(starts, 2);
}

TEST_F(MergeTickTest, JoinersThatCannotBeHadSwitchTheMergeOffWithOneWarning) {
  int shown = 0;
  session.showMergeSwitches = [&shown] { ++shown; };
  session.window.TntCheckBox8 = true;
  MergeTick(session, services);
  MergeTick(session, services);  // switched off: asks nothing more
  EXPECT_EQ(fetches, 1);
  EXPECT_EQ(starts, 0);
  ASSERT_EQ(dialogs.Asked().size(), 1u);
  EXPECT_EQ(dialogs.Asked()[0].text, "抱歉,Vemlor升级合并组件失败,暂无法自动合并,请重新安装Vemlor完整版");
  EXPECT_EQ(dialogs.Asked()[0].title, "找不到合并组件");
  EXPECT_EQ(dialogs.Asked()[0].icon, platform::DialogIcon::Warning);
  EXPECT_FALSE(session.window.TntCheckBox9);
  EXPECT_FALSE(session.window.TntCheckBox8);
  EXPECT_FALSE(session.window.TntCheckBox8Enabled);
  EXPECT_EQ(shown, 1);
}

}  // namespace
