// Test entry: a sandboxed HOME and XDG folders for the whole process, an application object
// (offscreen, or on the display a runner gave the test), and a fresh sandbox before every test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>

#include "support/sandbox.h"

namespace {

class FreshSandbox : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { testing_support::ResetSandbox(); }
};

}  // namespace

int main(int argc, char** argv) {
  // Offscreen unless a test runner put the test on a display of its own.
  if (qgetenv("QT_QPA_PLATFORM") != "xcb") qputenv("QT_QPA_PLATFORM", "offscreen");
  // Where the tests find the files of the source tree (the demo catalogue among them).
  if (qEnvironmentVariableIsEmpty("TESRA_SOURCE_DIR")) qputenv("TESRA_SOURCE_DIR", TESRA_SOURCE_DIR);
  testing_support::ResetSandbox();
  // For the browser window's engine: shared graphics contexts, and no sandbox for root.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSandbox);
  return RUN_ALL_TESTS();
}
