// The launchers of the converter and of the standalone merge program.
#include <QFile>

#include "platform/registry.h"
#include "postproc/tool_launchers.h"
#include "support/shell_fixture.h"

namespace {

// Replaces program starting and page opening with recorders, so tests see what would be started or
// opened without running anything. The start recorder reports success every time.
class ToolLaunchersTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    services.start = [this](const QString& program) {
      started << program;
      return true;
    };
    services.openPage = [this](const QString& address) { opened << address; };
  }

  postproc::LaunchServices services;
  QStringList started;
  QStringList opened;
  const QString site = "http://maker.example";
};

TEST_F(ToolLaunchersTest, TheConverterStartsOnlyWithAllThreeFilesElseItsPageOpens) {
  // With no registered folder, the converter's page opens and the registry key is created without
  // a value.
  postproc::LaunchConverter(site, services);
  EXPECT_EQ(opened, QStringList{site + "/convert/index.htm"});
  const auto key =
      platform::RegistryKey::Open(platform::Hive::ClassesRoot, "Software\\qorvicover", false);
  ASSERT_TRUE(key);  // made by the first use, without a value
  EXPECT_FALSE(key->HasValue("path"));

  const QString folder = testing_support::SandboxHome() + "converter";
  auto writable =
      platform::RegistryKey::Open(platform::Hive::ClassesRoot, "Software\\qorvicover", true);
  // The path is stored with spaces around it, and the launch below still finds the files, so the
  // value is trimmed before use.
  ASSERT_TRUE(writable && writable->WriteString("path", "  " + folder + "  "));
  WriteFile(folder + "/convert.exe");
  WriteFile(folder + "/ffmpeg.exe");
  // Two of the three required programs are not enough: the page opens again and nothing starts.
  postproc::LaunchConverter(site, services);
  EXPECT_EQ(opened.size(), 2);
  EXPECT_TRUE(started.isEmpty());

  WriteFile(folder + "/mencoder.exe");
  // With all three present, convert.exe is started and no further page is opened.
  postproc::LaunchConverter(site, services);
  EXPECT_EQ(started, QStringList{folder + "/convert.exe"});
  EXPECT_EQ(opened.size(), 2);
}

TEST_F(ToolLaunchersTest, TheStandaloneMergeIsCopiedBesideTheJoinersAndStartedOrMissed) {
  const QString install = testing_support::SandboxHome() + "install/";
  QDir().mkpath(session.toolFolder);
  WriteFile(install + "flvjoin.exe", "joiner");
  WriteFile(session.toolFolder + "mp4join.exe", "kept");
  WriteFile(install + "mp4join.exe", "newer");

  // With no merge program in the install folder, nothing starts and an error dialog names the
  // site. The joiners are still copied beside the tool folder, but only where missing.
  postproc::LaunchStandaloneMerge(install, session.toolFolder, site, services);
  EXPECT_TRUE(started.isEmpty());
  ASSERT_EQ(dialogs.Asked().size(), 1u);
  EXPECT_EQ(dialogs.Asked()[0].text, "没有找到合并组件,请访问http://maker.example下载安装最新的Vemlor");
  EXPECT_EQ(dialogs.Asked()[0].title, "错误");
  EXPECT_EQ(ReadFile(session.toolFolder + "flvjoin.exe"), "joiner");
  EXPECT_EQ(ReadFile(session.toolFolder + "mp4join.exe"), "kept");  // only missing ones are copied

  WriteFile(install + "bing.exe", "merge program");
  // Once the merge program exists, it is copied into the tool folder and started from there.
  postproc::LaunchStandaloneMerge(install, session.toolFolder, site, services);
  EXPECT_EQ(started, QStringList{session.toolFolder + "bing.exe"});
  EXPECT_EQ(ReadFile(session.toolFolder + "bing.exe"), "merge program");
}

}  // namespace
