// What the window system sees of the main window, on a real X display.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include "app/main_window.h"
#include "support/shell_fixture.h"

namespace {

using WindowSystemTest = ShellTest;

// The caption is the program's own, with nothing appended by the toolkit.
TEST_F(WindowSystemTest, TheCaptionIsExactlyTheProgramsOwn) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  session.window.caption = "海贼王 - Vemlor Tesra v0.4.8.10 正式版";
  app::TTntForm1 window(session, {});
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
            "_NET_WM_NAME(UTF8_STRING) = \"" + session.window.caption + "\"");
}

}  // namespace
