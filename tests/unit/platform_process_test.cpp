#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <new>
#include <sys/wait.h>
#include <thread>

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

namespace {

// The children of this process that are still there, zombies included.
QString ChildrenOfThisProcess() {
  QString children;
  for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile file("/proc/self/task/" + task + "/children");
    if (file.open(QIODevice::ReadOnly)) children += QString::fromLatin1(file.readAll());
  }
  return children.trimmed();
}

}  // namespace

// Asked first, ended if it will not go, and reaped either way.
TEST(ProcessTest, TerminateEndsARunningChildEvenOneThatIgnoresTheRequest) {
  for (const char* line : {"sleep 30", R"(sh -c "trap '' TERM; while :; do sleep 0.05; done")"}) {
    SCOPED_TRACE(line);
    ChildProcess child;
    ASSERT_TRUE(child.Start(line));
    SystemClock().SleepMs(300);  // its trap is set
    EXPECT_TRUE(child.IsRunning());
    QElapsedTimer took;
    took.start();
    child.Terminate();
    EXPECT_LT(took.elapsed(), 10000);
    EXPECT_EQ(child.ExitCode(), -1);
    EXPECT_FALSE(child.IsRunning());
    EXPECT_EQ(ChildrenOfThisProcess(), "");
  }
}

TEST(ProcessTest, AProgramThatCannotStartSaysWhy) {
  const QString folder = testing_support::SandboxHome();
  QFile plain(folder + "not-a-program");
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const std::pair<QString, QString> cases[] = {
      {"no-such-program-here", "no-such-program-here"},
      {folder + "not-a-program", folder + "not-a-program"},
  };
  for (const auto& [line, named] : cases) {
    ChildProcess child;
    EXPECT_FALSE(child.Start(line));
    EXPECT_TRUE(child.StartError().contains(named)) << child.StartError().toStdString();
  }
  EXPECT_EQ(ChildrenOfThisProcess(), "");
}

// A child that ends with the program goes when the thread that started it ends, even when no
// object is left to end it (as after a crash); one that lives on stays.
TEST(ProcessTest, AChildEndsWithTheThreadThatStartedItUnlessItLivesOn) {
  const QString folder = testing_support::SandboxHome();
  for (const ChildProcess::Lifetime lifetime :
       {ChildProcess::Lifetime::EndsWithProgram, ChildProcess::Lifetime::LivesOn}) {
    const bool livesOn = lifetime == ChildProcess::Lifetime::LivesOn;
    QFile::remove(folder + "alive");
    alignas(ChildProcess) unsigned char storage[sizeof(ChildProcess)];
    std::thread([&] {
      // Never destroyed: only the kernel can end it.
      auto* child = new (storage) ChildProcess;
      ASSERT_TRUE(child->Start(R"(sh -c "sleep 1; touch alive")", folder,
                               ChildProcess::Output::Inherited, lifetime));
    }).join();
    SystemClock().SleepMs(1500);
    EXPECT_EQ(QFileInfo::exists(folder + "alive"), livesOn);
    // Reaped here, whatever became of it.
    while (waitpid(-1, nullptr, 0) > 0) {
    }
  }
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
