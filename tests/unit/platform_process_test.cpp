#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/clock.h"
#include "platform/dialog_service.h"
#include "platform/process_runner.h"
#include "platform/secret_store.h"
#include "platform/shell_open.h"
#include "support/sandbox.h"

using namespace platform;

TEST(ProcessTest, ExitCodesAndFailureToStart) {
  EXPECT_EQ(RunAndWait(R"(sh -c "exit 3")"), 3);
  EXPECT_EQ(RunAndWait("true"), 0);
  EXPECT_EQ(RunAndWait("no-such-program-here"), -1);
  EXPECT_EQ(RunAndWait(""), -1);
}

TEST(ProcessTest, ArgumentsReachTheProgramUnchangedAndNoShellSeesThem) {
  const QString folder = testing_support::SandboxHome();
  // A title with shell syntax must arrive as one plain argument.
  EXPECT_EQ(RunAndWait(R"cmd(sh -c "printf %s \"$0\" > out.txt" "a b; rm -rf x $(id)")cmd", folder), 0);
  QFile out(folder + "out.txt");
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), "a b; rm -rf x $(id)");
}

TEST(ProcessTest, TerminateEndsARunningChild) {
  ChildProcess child;
  ASSERT_TRUE(child.Start("sleep 30"));
  EXPECT_TRUE(child.IsRunning());
  child.Terminate();
  EXPECT_EQ(child.WaitForExit(), -1);
  EXPECT_FALSE(child.IsRunning());
}

namespace {

// Puts a stand-in xdg-open first on PATH that writes its argument to a file.
QString InstallRecordingOpener() {
  const QString bin = testing_support::SandboxHome() + "bin/";
  QDir().mkpath(bin);
  QFile script(bin + "xdg-open");
  script.open(QIODevice::WriteOnly);
  script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$HOME/opened.txt\"\n");
  script.close();
  script.setPermissions(script.permissions() | QFile::ExeOwner);
  qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toUtf8());
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  return testing_support::SandboxHome() + "opened.txt";
}

QByteArray WaitForFile(const QString& path) {
  for (int i = 0; i < 500 && !QFileInfo::exists(path); ++i) SystemClock().SleepMs(10);
  SystemClock().SleepMs(20);
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

}  // namespace

TEST(ShellOpenTest, TNativeOpensTargetsOrShowsTheFolderOfAPath) {
  const QString record = InstallRecordingOpener();
  TNative::Open("http://127.0.0.1/start.htm");
  EXPECT_EQ(WaitForFile(record), "http://127.0.0.1/start.htm");
  QFile::remove(record);

  // Without a file manager on the bus, "path" opens the folder that holds the file.
  TNative::Open("/tmp/album folder/clip.flv", "path");
  EXPECT_EQ(WaitForFile(record), "/tmp/album folder");
}

// An opener that fails (here: one that exits 3, as xdg-open does without a handler) is reported
// on the main thread; a good one is not.
TEST(ShellOpenTest, TNativeReportsATargetTheDesktopCouldNotOpen) {
  const QString bin = testing_support::SandboxHome() + "failing-bin/";
  QDir().mkpath(bin);
  QFile script(bin + "xdg-open");
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\nexit 3\n");
  script.close();
  script.setPermissions(script.permissions() | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", (bin + ":" + path).toUtf8());
  const auto reported = std::make_shared<bool>(false);  // outlives a test that gave up waiting
  TNative::Open("/tmp/clip.flv", {}, [reported] { *reported = true; });
  for (int i = 0; i < 500 && !*reported; ++i) {
    QCoreApplication::processEvents();
    SystemClock().SleepMs(10);
  }
  qputenv("PATH", path);
  EXPECT_TRUE(*reported);
}

TEST(DialogServiceTest, ScriptAnswersInOrderThenDefaultsAndRecordsEveryQuestion) {
  ScriptedDialogs dialogs({DialogAnswer::No});
  SetDialogs(&dialogs);
  EXPECT_FALSE(AskYesNo("first?", "t1"));
  EXPECT_TRUE(AskYesNo("second?", "t2"));
  EXPECT_FALSE(AskYesNo("third?", "t3", DialogAnswer::No));
  Inform("note", "");
  SetDialogs(nullptr);
  const auto asked = dialogs.Asked();
  ASSERT_EQ(asked.size(), 4);
  EXPECT_EQ(asked[0].text, "first?");
  EXPECT_EQ(asked[2].defaultButton, DialogAnswer::No);
  EXPECT_EQ(asked[3].icon, DialogIcon::Information);
  EXPECT_EQ(asked[3].buttons, DialogButtons::Ok);
}

TEST(ClockTest, WaitsGoThroughTheApplicationClock) {
  ManualClock clock;
  SetAppClock(&clock);
  WaitWithEvents(1000);
  SetAppClock(nullptr);
  EXPECT_EQ(clock.NowMs(), 1000);
}

TEST(SecretStoreTest, WithoutAKeyringNothingIsStored) {
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  EXPECT_FALSE(platform::WriteSecret("proxy-password", "x"));
  EXPECT_FALSE(platform::ReadSecret("proxy-password").has_value());
}
