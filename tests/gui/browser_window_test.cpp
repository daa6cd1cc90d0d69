// The browser window on the real engine, against the maker's service on loopback.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "maker_service_fixture.h"
#include "browser/browser_window.h"

namespace {

// Upper bound in milliseconds for every wait on the engine in these tests; a wait that runs past
// it fails the test instead of hanging.
constexpr int kLoadWaitMs = 30000;

class BrowserWindowTest : public ::testing::Test {
 protected:
  // Loads the address and waits for the page (and any page it leads to) to finish.
  void NavigateAndWait(const QString& path) {
    // The spy is attached before Navigate is called, so a load that finishes during the call is
    // still recorded.
    QSignalSpy loaded(browser.EmbeddedWB1, &QWebEngineView::loadFinished);
    browser.Navigate(service.Url(path));
    ASSERT_TRUE(loaded.wait(kLoadWaitMs));
  }
  // Polls the view's current path rather than a load signal, so it also sees a page reached
  // through a script or a pop-up; gives false after kLoadWaitMs.
  bool WaitForPath(const QString& path) {
    return QTest::qWaitFor([&] { return browser.EmbeddedWB1->url().path() == path; }, kLoadWaitMs);
  }
  static int VisibleWindows() {
    int visible = 0;
    // isVisible converts to 0 or 1, so the sum is the number of shown top-level widgets.
    for (const QWidget* widget : QApplication::topLevelWidgets()) visible += widget->isVisible();
    return visible;
  }
  // Collects the User-Agent header of each recorded request whose target begins with path, in the
  // order the service received them; a query string after the path still matches because only the
  // prefix is compared.
  QList<QByteArray> AgentsOf(const QByteArray& path) const {
    QList<QByteArray> agents;
    for (const auto& request : service.Requests())
      if (request.target.startsWith(path)) agents << request.Header("User-Agent");
    return agents;
  }

  integration::MakerService service;
  windows::TTntForm5 browser;
};

TEST_F(BrowserWindowTest, PagesCarryTheAgentSuffixAndTheirTitleAndBackOnTheFirstPageDoesNothing) {
  service.WriteFile("first.htm", "<html><head><title>First page</title></head><body>1</body></html>");
  NavigateAndWait("/first.htm");
  ASSERT_FALSE(AgentsOf("/first.htm").isEmpty());
  EXPECT_TRUE(AgentsOf("/first.htm").first().endsWith(windows::kBrowserAgentSuffix))
      << AgentsOf("/first.htm").first().constData();
  EXPECT_TRUE(QTest::qWaitFor([&] { return browser.windowTitle() == "First page"; }, kLoadWaitMs));

  browser.TntSpeedButton1->click();  // no history: nothing happens
  // A fixed pause gives any navigation time to begin before the address is read; waiting on a
  // condition would pass at once, since the expected address is the current one.
  QTest::qWait(200);
  EXPECT_EQ(browser.EmbeddedWB1->url().path(), "/first.htm");

  browser.TntSpeedButton5->click();
  EXPECT_FALSE(browser.isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return browser.EmbeddedWB1->url().toString() == "about:blank"; },
                              kLoadWaitMs));
}

TEST_F(BrowserWindowTest, APopUpReplacesThePageInTheSameView) {
  service.WriteFile("opener.htm",
                    "<html><body><a id='l' href='/popped.htm' target='_blank'>go</a>"
                    "<script>window.open('/popped.htm');</script></body></html>");
  service.WriteFile("popped.htm", "<html><head><title>Popped</title></head><body>2</body></html>");
  service.WriteFile("plain.htm", "<html><body>0</body></html>");
  NavigateAndWait("/plain.htm");
  // Counted once a page has loaded, so a window opened by the next page is the only thing that
  // could change the count.
  const int windowsBefore = VisibleWindows();
  NavigateAndWait("/opener.htm");
  EXPECT_TRUE(WaitForPath("/popped.htm"));
  EXPECT_FALSE(AgentsOf("/popped.htm").isEmpty());
  EXPECT_EQ(VisibleWindows(), windowsBefore);  // no second window
}

}  // namespace
