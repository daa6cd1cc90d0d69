#pragma once

#include <QPushButton>
#include <QStatusBar>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

namespace windows {

// The suffix by which the browser window's requests announce this program to web servers.
inline constexpr char kBrowserAgentSuffix[] = " (vemlor web browser for tesra 0.4.8.10r)";

// Catches the windows a page opens: their address replaces the page in the visible view instead.
class PopUpCatcher : public QWebEnginePage {
  Q_OBJECT
 public:
  PopUpCatcher(QWebEngineProfile* profile, QWebEngineView* target, QObject* parent);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  QWebEngineView* target_;
};

// The page of the visible view, whose new windows go to the catcher.
class BrowserPage : public QWebEnginePage {
  Q_OBJECT
 public:
  BrowserPage(QWebEngineProfile* profile, QWebEngineView* view, QObject* parent);

 protected:
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  PopUpCatcher* catcher_;
};

// "VemlorDrovani简洁版": pages of the maker's site in the browser program, with back, forward,
// reload and close, named after the page's title. Closing it leaves a blank page behind.
class TTntForm5 : public QWidget {
  Q_OBJECT
 public:
  explicit TTntForm5(QWidget* parent = nullptr);

  // Loads the address and shows the window, restored when it was minimised.
  void Navigate(const QString& address, int width = 0);
  // Puts the window's centre there (the main window's, in the downloader); a null point: as it is.
  void CentreAt(const QPoint& centre);

  QPushButton* TntSpeedButton1;  // "后退"
  QPushButton* TntSpeedButton2;  // "前进"
  QPushButton* TntSpeedButton3;  // "刷新"
  QPushButton* TntSpeedButton5;  // "关闭"
  QWebEngineView* EmbeddedWB1;
  QStatusBar* StatusBar1;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// The engine's own user agent with the program's suffix, for every request made through the
// engine in this process.
void UseBrowserAgent();

}  // namespace windows
