/*
 * Builds the browser window: a row of back, forward, reload and close buttons over a web view and
 * a status bar. The view's page gives every window a page opens to one PopUpCatcher, which loads
 * that address in the same view instead. Navigate loads an address and brings the window forward,
 * CentreAt places it, and closing empties the view.
 */
#include "browser/browser_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWebEngineProfile>

#include "windows/window_keys.h"

namespace windows {

void UseBrowserAgent() {
  QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
  const QString agent = profile->httpUserAgent();
  // Checking the ending keeps the suffix from being added twice when this runs again for another
  // window.
  if (!agent.endsWith(QLatin1String(kBrowserAgentSuffix)))
    profile->setHttpUserAgent(agent + QLatin1String(kBrowserAgentSuffix));
}

PopUpCatcher::PopUpCatcher(QWebEngineProfile* profile, QWebEngineView* target, QObject* parent)
    : QWebEnginePage(profile, parent), target_(target) {}

bool PopUpCatcher::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  target_->load(url);
  // Refusing keeps the catcher itself empty; only the visible view loads the address.
  return false;
}

BrowserPage::BrowserPage(QWebEngineProfile* profile, QWebEngineView* view, QObject* parent)
    : QWebEnginePage(profile, parent), catcher_(new PopUpCatcher(profile, view, this)) {}

// Every new window gets the same catcher, whatever its type.
QWebEnginePage* BrowserPage::createWindow(WebWindowType) { return catcher_; }

TTntForm5::TTntForm5(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  UseBrowserAgent();
  setWindowTitle("VemlorDrovani简洁版");
  resize(1000, 700);
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  auto* buttons = new QHBoxLayout;
  TntSpeedButton1 = new QPushButton("后退");
  TntSpeedButton2 = new QPushButton("前进");
  TntSpeedButton3 = new QPushButton("刷新");
  TntSpeedButton5 = new QPushButton("关闭");
  for (QPushButton* button : {TntSpeedButton1, TntSpeedButton2, TntSpeedButton3, TntSpeedButton5}) {
    button->setFlat(true);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  rows->addLayout(buttons);
  EmbeddedWB1 = new QWebEngineView;
  EmbeddedWB1->setPage(
      new BrowserPage(QWebEngineProfile::defaultProfile(), EmbeddedWB1, EmbeddedWB1));
  rows->addWidget(EmbeddedWB1, 1);
  StatusBar1 = new QStatusBar;
  rows->addWidget(StatusBar1);
  connect(TntSpeedButton1, &QPushButton::clicked, EmbeddedWB1, &QWebEngineView::back);
  connect(TntSpeedButton2, &QPushButton::clicked, EmbeddedWB1, &QWebEngineView::forward);
  connect(TntSpeedButton3, &QPushButton::clicked, EmbeddedWB1, &QWebEngineView::reload);
  connect(TntSpeedButton5, &QPushButton::clicked, this, &QWidget::close);
  BindEnterAndEscape(this, nullptr);  // Enter belongs to the page
  connect(EmbeddedWB1, &QWebEngineView::titleChanged, this, [this](const QString& title) {
    // A page without a title keeps the last title shown.
    if (!title.isEmpty()) setWindowTitle(title);
  });
}

void TTntForm5::Navigate(const QString& address, int width) {
  // A window already on screen is restored first, in case it was minimised.
  if (isVisible()) showNormal();
  EmbeddedWB1->load(QUrl(address));
  // Only the width changes; zero or less keeps the current size.
  if (width > 0) resize(width, height());
  show();
  raise();
  activateWindow();
}

void TTntForm5::CentreAt(const QPoint& centre) {
  if (!centre.isNull()) move(centre - rect().center());
}

void TTntForm5::closeEvent(QCloseEvent* event) {
  EmbeddedWB1->load(QUrl("about:blank"));
  event->accept();
}

}  // namespace windows
