// What the main window hands the browser program, and how.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/single_instance.h"
#include "windows/browser_launcher.h"

namespace {

// Anyone of the user's processes may hand the browser a request: only a web page in a sane
// window is taken.
TEST(BrowserRequest, OnlyWebPagesInASaneWindowAreTaken) {
  const windows::BrowserRequest sent{"https://example.invalid/start.htm?a=1", 1000,
                                     QPoint(640, -20)};
  const auto read = windows::ReadBrowserRequest(sent.Text());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->address, sent.address);
  EXPECT_EQ(read->width, 1000);
  EXPECT_EQ(read->centre, QPoint(640, -20));
  for (const QByteArray& text :
       {QByteArray("1000\n0\n0\nfile:///etc/passwd"), QByteArray("1000\n0\n0\njavascript:alert(1)"),
        QByteArray("1000\n0\n0\nhttp://"), QByteArray("99999999\n0\n0\nhttp://h/"),
        QByteArray("-5\n0\n0\nhttp://h/"), QByteArray("x\n0\n0\nhttp://h/"),
        QByteArray("1000\n0\nhttp://h/"), QByteArray("1000\n0\n0\nhttp://h/\nextra"),
        QByteArray()}) {
    EXPECT_FALSE(windows::ReadBrowserRequest(text)) << text.toStdString();
  }
}

// A running browser program is handed the page; none is started beside it.
TEST(BrowserLauncher, ARunningBrowserIsHandedThePage) {
  platform::SingleInstance running;
  ASSERT_TRUE(running.Claim(windows::kBrowserInstanceName, {}));
  QSignalSpy asked(&running, &platform::SingleInstance::Asked);
  windows::BrowserLauncher launcher;
  QString why;
  const windows::BrowserRequest request{"http://127.0.0.1:1/start.htm", 1000, QPoint(500, 400)};
  ASSERT_TRUE(launcher.Open(request, &why)) << why.toStdString();
  ASSERT_TRUE(asked.wait(5000));
  EXPECT_EQ(asked.first().first().toByteArray(), request.Text());
}

}  // namespace
