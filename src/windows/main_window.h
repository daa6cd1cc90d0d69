#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTreeView>

#include "platform/sleep_inhibitor.h"
#include "shell/reparse.h"
#include "shell/session.h"
#include "shell/shutdown.h"
#include "shell/task_commands.h"
#include "windows/browser_launcher.h"
#include "windows/merge_tool_window.h"
#include "windows/plan_windows.h"
#include "windows/proxy_window.h"
#include "windows/reparse_window.h"

namespace app {

class ClickableLabel;

// The main window: shows the session's state and forwards its controls to the logic.
class TTntForm1 : public QMainWindow {
  Q_OBJECT
 public:
  TTntForm1(Session& session, ShutdownServices shutdown, QWidget* parent = nullptr);

  // Shows what start-up put into the session's window state.
  void ApplyState();
  TaskCommands& Commands() { return commands_; }
  // Rows selected in the task list, in list order.
  QList<int> SelectedRows() const;
  // "代理设置"; in proxy-setup mode leaving it ends the program.
  void OpenProxySettings();
  // The browser window of the maker's pages.
  // A page of the maker's site in the browser window, over this one.
  void OpenBrowserWindow(const QString& address);
  // A tray balloon, or a log pane line where there is no tray.
  void ShowBalloon(const QString& title, const QString& text,
                   QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::Information,
                   int shownMs = 10000);

  // Banner
  QLabel* TntLabel1;
  ClickableLabel* TntLabel8;
  ClickableLabel* TntLabel9;
  // Left column
  QTabWidget* PageControl1;
  QPushButton *TntBitBtn1, *TntBitBtn2, *TntBitBtn3, *TntBitBtn4, *TntBitBtn5, *TntBitBtn10,
      *TntBitBtn12, *TntBitBtn11, *TntBitBtn14, *TntBitBtn23, *TntBitBtn13, *TntBitBtn15;
  // Folder bar and list tools
  QLineEdit* TntEdit1;
  QPushButton *TntButton1, *TntButton2, *TntBitBtn19;
  QPushButton *TntBitBtn6, *TntBitBtn7, *TntBitBtn8, *TntBitBtn9;
  QCheckBox *TntCheckBox9, *TntCheckBox8, *TntCheckBox13;
  // Options panel
  QWidget* TntPanel2;
  QSpinBox *SpinEdit1, *SpinEdit2, *SegmentsAtOnceEdit;
  QComboBox* TntComboBox1;
  QCheckBox *TntCheckBox11, *TntCheckBox5, *TntCheckBox4, *TntCheckBox2, *TntCheckBox1,
      *TntCheckBox6, *TntCheckBox7, *TntCheckBox3, *TntCheckBox10, *TntCheckBox12;
  // Task list, log pane, status bar, tray
  QTreeView* ListView1;
  QWidget* TntPanel6;
  QTreeView* TntListView1;
  QSplitter* Splitter1;
  ClickableLabel* TntPanel7;
  QStatusBar* TntStatusBar1;
  QLabel* statusPanels[3];
  QSystemTrayIcon* trayIcon;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The task list's columns fitted to its width.
  void FitColumns();

 private:
  // The widgets and their places.
  void BuildLayout();
  QWidget* BuildBanner();
  QWidget* BuildLeftColumn();
  QWidget* BuildFolderBar();
  QWidget* BuildListTools();
  QWidget* BuildOptionsPanel();
  void BuildTaskList();
  QWidget* BuildLogPane();
  void BuildStatusBar();
  void BuildTray();
  void ConnectCommands();
  void ShowTaskMenu(const QPoint& at);
  void ShowLogMenu(const QPoint& at);
  void CopyLogRows(bool all);
  // Each option check box with the state field it shows.
  QList<std::pair<QCheckBox*, bool*>> OptionBindings();
  void SyncPlacementToState();
  void ShowStatusTexts();
  void ShowGroups();
  void RestoreFromTray();
  void OpenInBrowser(const QString& address);
  void Reparse();
  ReparseServices BuildReparseServices();
  // The plan windows and the plan tick.
  void BuildPlans();
  // The merge tool window and the launchers of the programs beside this one.
  void BuildTools();
  // Closes as the title bar would, without the question: the shutdown countdown has ended.
  void Terminate();
  // The desktop opens the target; when it cannot, the log pane says so.
  void OpenWithDesktop(const QString& target, const QString& mode);

  Session& session_;
  ShutdownServices shutdown_;
  TaskCommands commands_;
  platform::SleepInhibitor noSuspend_;
  bool closing_ = false;
  bool restoreMaximised_ = false;  // the window was maximised when it went to the tray
  windows::TTntForm14* reparseWindow_ = nullptr;
  windows::TTntForm15* planWindow_ = nullptr;
  windows::TTntForm16* planCountdown_ = nullptr;
  windows::TTntForm12* shutdownWindow_ = nullptr;
  windows::TTntForm8* mergeTool_ = nullptr;
  windows::TTntForm6* proxyWindow_ = nullptr;
  windows::BrowserLauncher browser_;
  ReparseServices reparse_;  // what re-parse, the series check and the failure watch reach
};

}  // namespace app
