// What the window system sees of the main window, on a real X display.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include "shell/startup.h"
#include "support/shell_fixture.h"
#include "windows/main_window.h"
#include "windows/startup_window.h"

namespace {

using WindowSystemTest = ShellTest;

// After start-up the caption is the program's own, with nothing appended by the toolkit.
TEST_F(WindowSystemTest, TheCaptionIsExactlyTheProgramsOwn) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  app::StartupServices services;
  services.fetchAlbum = [](app::Session&, app::StartupView&) -> std::optional<QString> {
    return QString("<R>海贼王</R>");
  };
  services.parseAnswer = [](const QString&, app::Session& s) { s.album.AlbumName = "海贼王"; };
  windows::TTntForm4 splash;
  app::TTntForm1 window(session, {});
  ASSERT_EQ(app::RunMainWindowCreation(session, splash, services), app::StartupOutcome::Running);
  window.ApplyState();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  QProcess xprop;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LC_ALL", "C.UTF-8");  // the caption as UTF-8, not escaped
  xprop.setProcessEnvironment(environment);
  xprop.start("xprop", {"-id", QString::number(window.winId()), "_NET_WM_NAME"});
  ASSERT_TRUE(xprop.waitForFinished(10000));
  EXPECT_EQ(QString::fromUtf8(xprop.readAllStandardOutput()).trimmed(),
            "_NET_WM_NAME(UTF8_STRING) = \"海贼王 - Vemlor Tesra v0.4.8.10 正式版\"");
}

}  // namespace
