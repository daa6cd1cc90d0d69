/*
 * Builds the main window and wires its buttons, check boxes, timers, tray icon and menus to the
 * session state and to commands_, which acts on task rows. Controls write their values straight
 * into session_.window, and some also into session_.controls or session_.merge, as they change;
 * ApplyState copies the state back into the controls. The plan, countdown, shutdown, merge and
 * proxy windows are created once while the window is built and shown on demand. Closing goes
 * through Terminate, which saves the placement, runs CloseMainWindow and quits the application.
 */
#include "windows/main_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTextEdit>

#include "platform/locale_codepage.h"
#include "platform/shell_open.h"
#include "platform/sound.h"
#include "postproc/tool_launchers.h"
#include "service/system_proxy.h"
#include "shell/plan_tick.h"
#include "shell/reparse.h"
#include "shell/settings_store.h"
#include "shell/speed_limit.h"
#include "shell/window_logic.h"
#include "windows/clickable_label.h"
#include "windows/pictures.h"

namespace app {
namespace {

constexpr int kBrowserWidth = 1000;

}  // namespace

TTntForm1::TTntForm1(Session& session, ShutdownServices shutdown, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      shutdown_(std::move(shutdown)),
      commands_(session,
                {[this](const QString& target, const QString& mode) { OpenWithDesktop(target, mode); },
                 [](const QString& text) {
                   QApplication::clipboard()->setText(platform::FromAnsi(platform::ToAnsi(text)));
                 },
                 [this] { trayIcon->setIcon(BusyTrayIcon()); }}) {
  // BuildLayout and BuildTray come first: ConnectCommands connects to their widgets and to
  // trayIcon, and the reparse and plan services use them when called.
  BuildLayout();
  BuildTray();
  reparse_ = BuildReparseServices();
  ConnectCommands();
  BuildPlans();
  BuildTools();
  // Lets session code push the merge switch values and the enabled state back into the two check
  // boxes.
  session_.showMergeSwitches = [this] {
    TntCheckBox9->setChecked(session_.window.TntCheckBox9);
    TntCheckBox8->setChecked(session_.window.TntCheckBox8);
    TntCheckBox8->setEnabled(session_.window.TntCheckBox8Enabled);
  };
  resize(987, 594);
}

void TTntForm1::OpenInBrowser(const QString& address) { OpenWithDesktop(address, {}); }

// The rows passed are the current selection, sorted by position, with group headers dropped.
void TTntForm1::Reparse() { ReparseCommand(session_, SelectedRows(), reparse_); }

ReparseServices TTntForm1::BuildReparseServices() {
  ReparseServices services = ProgramReparseServices();
  services.pauseAll = [this] { commands_.PauseAll(); };
  services.startRows = [this](const QList<int>& rows) { commands_.StartSelected(rows); };
  // Balloons can be clicked only while the tray icon shows; ShowBalloon writes to the log
  // otherwise.
  services.balloonClickable = [this] { return trayIcon->isVisible(); };
  services.keepWindowPlacement = [this] { SyncPlacementToState(); };
  services.showProgress = [this](int maximum, const QString& label) {
    // The progress window is made on first use with this window as parent, and reused afterwards.
    if (!reparseWindow_) reparseWindow_ = new windows::TTntForm14(this);
    reparseWindow_->ShowWith(maximum, label);
  };
  services.moveProgress = [this](int position, const QString& label) {
    // Moving and closing do nothing before the first showProgress has created the window.
    if (reparseWindow_) reparseWindow_->Move(position, label);
  };
  services.closeProgress = [this] {
    if (reparseWindow_) reparseWindow_->hide();
  };
  // With no progress window yet, no cancel can have been asked.
  services.cancelRequested = [this] { return reparseWindow_ && reparseWindow_->CancelRequested(); };
  services.showFailureBalloon = [this](const QString& title, const QString& text) {
    // Carriage returns become line feeds for the balloon, which is asked to stay 60000 ms, that is
    // 60 seconds. Focus then moves to the reparse button.
    ShowBalloon(title, QString(text).replace('\r', '\n'), QSystemTrayIcon::Critical, 60000);
    TntBitBtn5->setFocus();
  };
  return services;
}

void TTntForm1::OpenWithDesktop(const QString& target, const QString& mode) {
  // The callback may run after the window is gone. QPointer is null then, so the log entry is
  // skipped.
  platform::TNative::Open(target, mode, [window = QPointer<TTntForm1>(this), target] {
    if (window)
      window->session_.log.Add("系统无法打开: " + target + " (请检查是否已安装 xdg-open 及默认打开程序)", 1);
  });
}

void TTntForm1::RestoreFromTray() {
  // restoreMaximised_ is recorded by changeEvent at the moment of minimising.
  if (restoreMaximised_) showMaximized();
  else showNormal();
  raise();
  activateWindow();
}

void TTntForm1::ShowBalloon(const QString& title, const QString& text,
                            QSystemTrayIcon::MessageIcon icon, int shownMs) {
  // Without a visible tray icon the message goes to the log: level 1 when critical, level 2
  // otherwise.
  if (trayIcon->isVisible()) trayIcon->showMessage(title, text, icon, shownMs);
  else session_.log.Add(title + ": " + text, icon == QSystemTrayIcon::Critical ? 1 : 2);
}

QList<int> TTntForm1::SelectedRows() const {
  QList<int> rows;
  // selectedRows yields one index per fully selected row. Group headers map to -1 and are skipped.
  for (const QModelIndex& index : ListView1->selectionModel()->selectedRows()) {
    const int row = session_.list.RowOfIndex(index);
    if (row >= 0) rows << row;
  }
  // Sorted ascending so commands get the rows in list order, not in the order they were clicked.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TTntForm1::ConnectCommands() {
  connect(TntBitBtn1, &QPushButton::clicked, this, [this] { commands_.StartAll(); });
  connect(TntBitBtn2, &QPushButton::clicked, this, [this] { commands_.PauseAll(); });
  connect(TntBitBtn3, &QPushButton::clicked, this, [this] { commands_.StartSelected(SelectedRows()); });
  connect(TntBitBtn4, &QPushButton::clicked, this, [this] { commands_.PauseSelected(SelectedRows()); });
  connect(TntBitBtn10, &QPushButton::clicked, this, [this] { commands_.CreateDesktopShortcut(); });
  connect(TntBitBtn12, &QPushButton::clicked, this, [this] { commands_.DeleteSelected(SelectedRows()); });
  connect(TntButton2, &QPushButton::clicked, this, [this] { commands_.OpenAlbumFolder(); });
  connect(TntBitBtn19, &QPushButton::clicked, this, [this] {
    // ToggleOptionsPanel flips the state and returns the button's new text, and the panel's
    // visibility is then read back from the state.
    TntBitBtn19->setText(ToggleOptionsPanel(session_.window));
    TntPanel2->setVisible(session_.window.optionsVisible);
  });
  connect(TntPanel7, &ClickableLabel::clicked, this, [this] {
    TntPanel7->setText(ToggleLogPane(session_.window));
    TntPanel6->setVisible(session_.window.logPaneVisible);
    // When shown, the log pane takes the bottom 120 pixels of the splitter.
    if (session_.window.logPaneVisible) Splitter1->setSizes({Splitter1->height() - 120, 120});
  });
  connect(TntBitBtn6, &QPushButton::clicked, this, [this] { CheckAllRows(session_.list); });
  connect(TntBitBtn7, &QPushButton::clicked, this, [this] { InvertChecks(session_.list); });
  connect(TntBitBtn8, &QPushButton::clicked, this, [this] { SetChecks(session_.list, SelectedRows(), true); });
  connect(TntBitBtn9, &QPushButton::clicked, this, [this] { SetChecks(session_.list, SelectedRows(), false); });
  connect(TntCheckBox9, &QCheckBox::clicked, this, [this](bool on) {
    // The merge switch can change both the enabled state and the value of TntCheckBox8, so both
    // are read back from the state.
    MergeSwitchChanged(session_.window, on);
    TntCheckBox8->setEnabled(session_.window.TntCheckBox8Enabled);
    TntCheckBox8->setChecked(session_.window.TntCheckBox8);
  });
  connect(TntCheckBox2, &QCheckBox::clicked, this, [this](bool on) { FlvRepairSwitchClicked(on, isVisible()); });
  connect(TntCheckBox11, &QCheckBox::clicked, this, [this](bool on) { AeroSwitchReleased(session_.window, on); });
  connect(TntCheckBox13, &QCheckBox::clicked, this, [this](bool on) { GroupingSwitchClicked(session_, on); });
  connect(SpinEdit2, &QSpinBox::valueChanged, this, [this](int value) {
    session_.window.SpinEdit2 = value;
    // The same value is kept both in the window state and as the session's buffer setting.
    session_.bufferSetting = value;
  });
  connect(TntComboBox1, &QComboBox::activated, this, [this](int index) {
    SpeedLimitSelected(session_, index);
    // The box is reset to the index the state holds after SpeedLimitSelected, so the shown choice
    // matches whatever the state took.
    TntComboBox1->setCurrentIndex(session_.window.TntComboBox1);
  });
  connect(TntLabel8, &ClickableLabel::clicked, this,
          [this] { OpenBrowserWindow(session_.deploy.site + "/start.htm"); });
  connect(TntBitBtn5, &QPushButton::clicked, this, [this] { Reparse(); });
  connect(TntLabel9, &ClickableLabel::clicked, this, [this] { SeriesCheck(session_, reparse_); });
  connect(&session_.timers.Timer4, &QTimer::timeout, this, [this] { FailureWatch(session_, reparse_); });
  connect(&session_.timers.Timer3, &QTimer::timeout, this,
          [this] { FailureCountdownTick(session_, reparse_); });
  connect(trayIcon, &QSystemTrayIcon::messageClicked, this, [this] { FailureBalloonClicked(session_); });
  connect(ListView1, &QTreeView::customContextMenuRequested, this, &TTntForm1::ShowTaskMenu);
  connect(ListView1, &QTreeView::doubleClicked, this, [this] { commands_.DoubleClick(SelectedRows()); });
  connect(TntListView1, &QTreeView::customContextMenuRequested, this, &TTntForm1::ShowLogMenu);
  // Every option holds from the moment it changes: the ticks and commands read the state.
  for (const auto& [box, field] : OptionBindings())
    connect(box, &QCheckBox::toggled, this, [field = field](bool on) { *field = on; });
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int value) { session_.window.SpinEdit1 = value; });
  // Read by each playlist task as it starts.
  connect(SegmentsAtOnceEdit, &QSpinBox::valueChanged, this, [this](int value) {
    session_.window.segmentsAtOnce = value;
    session_.controls.segmentsAtOnce = value;
  });
  connect(TntCheckBox10, &QCheckBox::toggled, this, [this](bool on) { session_.controls.closeFileCheck = on; });
  connect(TntCheckBox6, &QCheckBox::toggled, this, [this](bool on) { session_.controls.successSound = on; });
  // A merge pass running on its own thread reads this one as it goes.
  connect(TntCheckBox8, &QCheckBox::toggled, this, [this](bool on) { session_.merge.deleteSources = on; });
  // Each Timer5 tick copies the session's status texts into the three panels and the tray tip.
  connect(&session_.timers.Timer5, &QTimer::timeout, this, &TTntForm1::ShowStatusTexts);
  // A request from another instance brings this window back from the tray.
  connect(&session_.albumInstance, &platform::SingleInstance::Asked, this, &TTntForm1::RestoreFromTray);
}

void TTntForm1::ShowStatusTexts() {
  statusPanels[0]->setText(session_.status.panel0);
  statusPanels[1]->setText(session_.status.panel1);
  statusPanels[2]->setText(session_.status.panel2);
  // The tip's lines end in carriage returns, which a desktop's tray shows as blanks.
  trayIcon->setToolTip(QString(session_.status.trayTip).replace('\r', '\n'));
}

void TTntForm1::ShowTaskMenu(const QPoint& at) {
  QMenu menu(this);
  // rows is called only when an action fires, so it reads the selection at that moment.
  const auto rows = [this] { return SelectedRows(); };
  menu.addAction("播放", this, [=, this] { commands_.Play(rows()); });
  menu.addAction("选中本项", this, [=, this] { SetChecks(session_.list, rows(), true); });
  menu.addAction("取消本项", this, [=, this] { SetChecks(session_.list, rows(), false); });
  menu.addAction("全部勾选", this, [this] { CheckAllRows(session_.list); });
  menu.addAction("全部选中", this, [this] { ListView1->selectAll(); });
  menu.addSeparator();
  menu.addAction("开始下载", this, [=, this] { commands_.StartSelected(rows()); });
  menu.addAction("暂停下载", this, [=, this] { commands_.PauseSelected(rows()); });
  menu.addAction("重新下载", this, [=, this] { commands_.Redownload(rows()); });
  menu.addSeparator();
  menu.addAction("重新解析", this, [this] { Reparse(); });
  menu.addAction("预览视频", this, [=, this] { commands_.Preview(rows()); });
  menu.addAction("打开文件所在目录", this, [=, this] { commands_.OpenContainingFolder(rows()); });
  menu.addAction("复制地址到剪贴板", this, [=, this] { commands_.CopyAddress(rows()); });
  menu.addSeparator();
  menu.addAction("用百度搜索", this, [=, this] { commands_.Search(rows(), SearchEngine::Baidu); });
  menu.addAction("用谷歌搜索", this, [=, this] { commands_.Search(rows(), SearchEngine::Google); });
  // The request point is in viewport coordinates, so it is mapped to global coordinates before
  // exec, which blocks until the menu closes.
  menu.exec(ListView1->viewport()->mapToGlobal(at));
}

void TTntForm1::ShowLogMenu(const QPoint& at) {
  QMenu menu(this);
  menu.addAction("复制", this, [this] { CopyLogRows(false); });
  menu.addAction("复制全部", this, [this] { CopyLogRows(true); });
  menu.exec(TntListView1->viewport()->mapToGlobal(at));
}

void TTntForm1::CopyLogRows(bool all) {
  QList<int> rows;
  if (all) {
    // Every log row in model order.
    for (int row = 0; row < session_.log.rowCount(); ++row) rows << row;
  } else {
    for (const QModelIndex& index : TntListView1->selectionModel()->selectedRows()) rows << index.row();
    // Selection order follows the clicks, so the rows are sorted into log order. An empty
    // selection returns and leaves the clipboard untouched.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) return;
  }
  QStringList lines;
  for (int row : rows) {
    const auto& entry = session_.log.Entries()[static_cast<size_t>(row)];
    // Each line is time, two blanks, then message, and the lines are joined with CR LF.
    lines << entry.time + "  " + entry.message;
  }
  QApplication::clipboard()->setText(lines.join("\r\n"));
}

void TTntForm1::ApplyState() {
  const MainWindowState& state = session_.window;
  setWindowTitle(state.caption);
  trayIcon->setToolTip(state.trayTip);
  TntEdit1->setText(state.TntEdit1);
  SpinEdit1->setValue(state.SpinEdit1);
  TntComboBox1->setCurrentIndex(state.TntComboBox1);
  SpinEdit2->setValue(state.SpinEdit2);
  SegmentsAtOnceEdit->setValue(state.segmentsAtOnce);
  // Because toggled is connected in ConnectCommands, each setChecked that changes a box writes the
  // same value back into its field.
  for (const auto& [box, field] : OptionBindings()) box->setChecked(*field);
  TntCheckBox8->setEnabled(state.TntCheckBox8Enabled);
  TntPanel2->setVisible(state.optionsVisible);
  TntBitBtn19->setText(state.optionsVisible ? "隐藏更多设置" : "显示更多设置");
  TntPanel6->setVisible(state.logPaneVisible);
  PageControl1->setCurrentIndex(0);

  ShowGroups();

  resize(state.width, state.height);
  // Centres on the primary screen's available area. With no screen the window keeps its position.
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // Maximised is added after the normal size is set, so that size is what un-maximising returns
  // to.
  if (state.maximised) setWindowState(windowState() | Qt::WindowMaximized);
}

// Pairs each option box with the state field it mirrors. ConnectCommands and ApplyState both walk
// this one list, so binding and restoring cover the same thirteen boxes.
QList<std::pair<QCheckBox*, bool*>> TTntForm1::OptionBindings() {
  MainWindowState& state = session_.window;
  return {{TntCheckBox1, &state.TntCheckBox1},   {TntCheckBox2, &state.TntCheckBox2},
          {TntCheckBox3, &state.TntCheckBox3},   {TntCheckBox4, &state.TntCheckBox4},
          {TntCheckBox5, &state.TntCheckBox5},   {TntCheckBox6, &state.TntCheckBox6},
          {TntCheckBox7, &state.TntCheckBox7},   {TntCheckBox8, &state.TntCheckBox8},
          {TntCheckBox9, &state.TntCheckBox9},   {TntCheckBox10, &state.TntCheckBox10},
          {TntCheckBox11, &state.TntCheckBox11}, {TntCheckBox12, &state.TntCheckBox12},
          {TntCheckBox13, &state.TntCheckBox13}};
}

// The window's placement into the state that closing saves; the options are there already.
void TTntForm1::SyncPlacementToState() {
  MainWindowState& state = session_.window;
  state.maximised = isMaximized();
  // While maximised the last normal placement is kept, so the saved size and position stay those
  // of the normal window.
  if (!state.maximised) {
    state.left = x();
    state.top = y();
    state.width = width();
    state.height = height();
  }
}

void TTntForm1::BuildPlans() {
  planWindow_ = new windows::TTntForm15(session_, this);
  // The countdown window is given two callbacks: one starts every task and one pauses every task.
  planCountdown_ = new windows::TTntForm16(
      session_, [this] { commands_.StartAll(); }, [this] { commands_.PauseAll(); }, this);
  shutdownWindow_ = new windows::TTntForm12(session_, [this] { Terminate(); }, this);
  session_.showShutdownSwitch = [this] { TntCheckBox1->setChecked(session_.window.TntCheckBox1); };
  connect(TntBitBtn14, &QPushButton::clicked, this, [this] { planWindow_->Open(); });
  // The services are copied into the Timer2 lambda, so each tick uses this one set: the clock, the
  // countdown and shutdown starters, the sound player, the finished tray update and the merge
  // tick.
  PlanTickServices services{
      [] { return QDateTime::currentDateTime(); },
      [this] { planCountdown_->Start(); },
      [this] { shutdownWindow_->Start(); },
      [](const QString& path) { platform::PlaySound(path); },
      [this] {
        trayIcon->setIcon(FinishedTrayIcon());
        trayIcon->setToolTip(QStringLiteral("全部下载完成\r") + session_.window.caption);
      },
      [this] {
        // runMergeTick may not be set, so it is checked before the call.
        if (session_.runMergeTick) session_.runMergeTick();
      }};
  connect(&session_.timers.Timer2, &QTimer::timeout, this,
          [this, services] { PlanTick(session_, services); });
}

void TTntForm1::BuildTools() {
  // One launcher starts a program detached with no arguments; the other opens an address through
  // OpenInBrowser.
  const postproc::LaunchServices launch{
      [](const QString& program) { return QProcess::startDetached(program, {}); },
      [this](const QString& address) { OpenInBrowser(address); }};
  // launch is captured by value, so standalone still works after BuildTools returns.
  const auto standalone = [this, launch] {
    postproc::LaunchStandaloneMerge(session_.installFolder, session_.toolFolder, session_.deploy.site,
                                    launch);
  };
  mergeTool_ = new windows::TTntForm8(
      session_, [this](const QString& folder) { OpenWithDesktop(folder, {}); }, standalone, this);
  connect(TntBitBtn13, &QPushButton::clicked, this, [this] { mergeTool_->Open(); });
  proxyWindow_ = new windows::TTntForm6(session_, [this] { Terminate(); }, service::SystemProxyText, this);
  connect(TntBitBtn11, &QPushButton::clicked, this, &TTntForm1::OpenProxySettings);
  // The same standalone launch runs both from the merge tool window and from this button.
  connect(TntBitBtn15, &QPushButton::clicked, this, standalone);
  connect(TntBitBtn23, &QPushButton::clicked, this,
          [this, launch] { postproc::LaunchConverter(session_.deploy.site, launch); });
}

void TTntForm1::OpenBrowserWindow(const QString& address) {
  QString why;
  // The page opens kBrowserWidth wide, centred on this window's frame. A failure is only logged.
  if (!browser_.Open({address, kBrowserWidth, frameGeometry().center()}, &why))
    session_.log.Add(QStringLiteral("无法打开浏览窗口: ") + why, 1);
}

void TTntForm1::OpenProxySettings() {
  proxyWindow_->show();
  proxyWindow_->raise();
  proxyWindow_->activateWindow();
}

void TTntForm1::Terminate() {
  // closing_ is set first, so any closeEvent that arrives during shutdown is accepted without
  // asking QueryClose again.
  closing_ = true;
  SyncPlacementToState();
  hide();
  trayIcon->hide();
  CloseMainWindow(session_, shutdown_);
  QApplication::quit();
}

void TTntForm1::closeEvent(QCloseEvent* event) {
  // Shutdown is already under way.
  if (closing_) return event->accept();
  SyncPlacementToState();
  // The placement is saved before asking. When QueryClose declines, the close is ignored and the
  // window stays open.
  if (!QueryClose(session_)) return event->ignore();
  event->accept();
  Terminate();
}

void TTntForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  const bool wasMaximised = change->oldState() & Qt::WindowMaximized;
  // WriteMaximised runs only when the maximised state actually flips.
  if (isMaximized() != wasMaximised) WriteMaximised(session_, isMaximized());
  // Remembers whether restoring from the tray should bring the window back maximised.
  if (isMinimized()) restoreMaximised_ = change->oldState() & Qt::WindowMaximized;
  if (isMinimized() && trayIcon->isVisible()) {
    // The window is hidden only when the tray icon shows; otherwise it stays an ordinary minimised
    // window. The hide is queued so it runs after this state change has been handled.
    QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
    // TakeTrayHint decides whether the hint balloon shows this time.
    if (TakeTrayHint(session_)) ShowBalloon("最小化", "Vemlor已经跑到这里来了!");
  }
}

bool TTntForm1::eventFilter(QObject* watched, QEvent* event) {
  // Only a change of width: a scroll bar that comes or goes changes the height alone.
  if (event->type() == QEvent::Resize && watched == ListView1->viewport()) {
    const auto* resize = static_cast<QResizeEvent*>(event);
    if (resize->size().width() != resize->oldSize().width()) FitColumns();
  }
  const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
  // Events that are not keys go on unchanged.
  if (!key) return QMainWindow::eventFilter(watched, event);
  const auto* press = static_cast<QKeyEvent*>(event);
  // The window sees its keys before any control: Ctrl+A selects every row, unless the focus is in
  // a field whose text it selects.
  auto* widget = qobject_cast<QWidget*>(watched);
  // Text fields keep Ctrl+A for selecting their own text.
  const bool textField = qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                         qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget);
  // ShortcutOverride is accepted too, so no shortcut takes the key. Only KeyPress acts, so the
  // selection happens once. The window check keeps the rule out of keys meant for other windows.
  if (press->matches(QKeySequence::SelectAll) && widget && widget->window() == this && !textField) {
    if (event->type() == QEvent::KeyPress) {
      ListView1->selectAll();
      ListView1->setFocus();
    }
    event->accept();
    return true;
  }
  // Delete pressed in the task list deletes the selected rows, and the key goes no further.
  if (watched == ListView1 && event->type() == QEvent::KeyPress && press->key() == Qt::Key_Delete) {
    commands_.DeleteSelected(SelectedRows());
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace app
