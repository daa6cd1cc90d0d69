/*
 * Builds the main window's widget tree and assigns the public widget pointers that the wiring code
 * later connects, so every Build step must run before those pointers are used. BuildLayout stacks
 * the banner over a body made of the left button column and a right column; the right column holds
 * the folder bar, the list tools, the hidden options panel, and a vertical splitter with the task
 * list above the hidden log pane. The task list and log pane show the session's list and log
 * models directly. FitColumns spreads kColumnWidths over the list's width, and ShowGroups
 * reapplies the grouped look after every model reset.
 */
#include "windows/main_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

#include "shell/speed_limit.h"
#include "windows/clickable_label.h"
#include "windows/pictures.h"

// The main window's widgets and their places; what they do is wired in main_window.cpp.
namespace app {
namespace {

// Design width of each task list column, 900 pixels in all; the static_assert keeps one entry per
// model column.
constexpr int kColumnWidths[] = {75, 150, 125, 100, 100, 75, 100, 100, 75};
static_assert(std::size(kColumnWidths) == tasks::TaskListModel::ColumnCount);

// The handle dark on a light groove: the toolkit's own style draws a light handle on a darker
// groove, so the bar seemed to run backwards (its handle looked like the empty part).
constexpr char kScrollBars[] =
    "QScrollBar { background: #EEF1F5; border: none; }"
    "QScrollBar:horizontal { height: 14px; }"
    "QScrollBar:vertical { width: 14px; }"
    "QScrollBar::handle { background: #A9B4C2; border-radius: 4px; }"
    "QScrollBar::handle:hover { background: #8A97A8; }"
    "QScrollBar::handle:horizontal { min-width: 24px; margin: 3px 0; }"
    "QScrollBar::handle:vertical { min-height: 24px; margin: 0 3px; }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }";

// A left-column button, fixed at 189×49 so it fits the 197-wide column with its 2-pixel margins,
// with a 22-pixel glyph in the given colour and left-aligned text; captions are padded with spaces
// by the callers.
QPushButton* BigButton(const QString& caption, const QString& glyph, const QColor& colour) {
  auto* button = new QPushButton(GlyphIcon(glyph, colour, 22), caption);
  button->setFixedSize(189, 49);
  button->setIconSize(QSize(22, 22));
  button->setStyleSheet("text-align: left; padding-left: 10px;");
  return button;
}

// An empty hint leaves the box without a tooltip.
QCheckBox* Option(const QString& caption, bool on, const QString& hint = {}) {
  auto* box = new QCheckBox(caption);
  box->setChecked(on);
  box->setToolTip(hint);
  return box;
}

// The margins are set after setLayout on the same layout object: 6 pixels on the sides and none
// above or below, so the fixed height is all content.
QWidget* Bar(int height, QLayout* layout) {
  auto* bar = new QWidget;
  bar->setFixedHeight(height);
  bar->setLayout(layout);
  layout->setContentsMargins(6, 0, 6, 0);
  return bar;
}

}  // namespace

// BuildTaskList must run before the splitter is filled, because it creates ListView1. The
// splitter's stretch factor gives the list all extra height, and only the log pane can be
// collapsed away.
void TTntForm1::BuildLayout() {
  auto* central = new QWidget;
  auto* rows = new QVBoxLayout(central);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addWidget(BuildBanner());

  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  body->addWidget(BuildLeftColumn());
  auto* right = new QVBoxLayout;
  right->setSpacing(0);
  right->addWidget(BuildFolderBar());
  right->addWidget(BuildListTools());
  right->addWidget(BuildOptionsPanel());
  BuildTaskList();
  Splitter1 = new QSplitter(Qt::Vertical);
  Splitter1->addWidget(ListView1);
  Splitter1->addWidget(BuildLogPane());
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setCollapsible(0, false);
  right->addWidget(Splitter1, 1);
  // A grey label under the splitter that reads like a link to the hidden log pane.
  TntPanel7 = new ClickableLabel("显示日志栏");
  TntPanel7->setStyleSheet("color: grey; padding: 2px 6px;");
  TntPanel7->setCursor(Qt::PointingHandCursor);
  right->addWidget(TntPanel7);
  body->addLayout(right, 1);
  rows->addLayout(body, 1);
  setCentralWidget(central);
  BuildStatusBar();
}

// The 1600-pixel banner strip is neither scaled nor allowed to set the width (Ignored policy), so
// a narrower window crops it instead of growing to fit.
QWidget* TTntForm1::BuildBanner() {
  auto* banner = new QLabel;
  banner->setObjectName("TntPanel8");
  banner->setFixedHeight(101);
  banner->setPixmap(BannerStrip(1600, 101));
  banner->setScaledContents(false);
  banner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* layout = new QHBoxLayout(banner);
  // The 8-pixel bottom margin, together with AlignBottom, sets the version text just above the
  // strip's lower edge.
  layout->setContentsMargins(24, 0, 35, 8);
  TntLabel1 = new QLabel("0.4.8.10  Build 201224");
  TntLabel1->setStyleSheet("color: white;");
  layout->addWidget(TntLabel1, 0, Qt::AlignBottom);
  layout->addStretch(1);
  // Adds a glyph picture and a clickable white text to the banner's right side and stores the text
  // in the member pointer passed by reference.
  const auto link = [layout](ClickableLabel*& label, const QString& text, const QString& glyph) {
    auto* picture = new QLabel;
    picture->setPixmap(GlyphIcon(glyph, QColor("#FFB300"), 18).pixmap(18, 18));
    label = new ClickableLabel(text);
    label->setStyleSheet("color: white; font-size: 14px;");
    label->setCursor(Qt::PointingHandCursor);
    layout->addWidget(picture);
    layout->addWidget(label);
    layout->addSpacing(14);
  };
  // Added in this order, the series check sits left of the new-task link.
  link(TntLabel9, "追剧检查", "↻");
  link(TntLabel8, "新建下载任务", "+");
  return banner;
}

QWidget* TTntForm1::BuildLeftColumn() {
  PageControl1 = new QTabWidget;
  PageControl1->setObjectName("Panel2");
  PageControl1->setFixedWidth(197);
  PageControl1->setStyleSheet("QTabBar::tab { height: 30px; }");
  // One tab page: its buttons stacked from the top with the stretch below them, so the buttons
  // stay together at the top.
  const auto page = [this](const QString& title, std::initializer_list<QPushButton*> buttons) {
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    for (QPushButton* button : buttons) column->addWidget(button);
    column->addStretch(1);
    PageControl1->addTab(widget, title);
  };
  const QColor blue("#1E88E5"), orange("#FB8C00"), green("#43A047"), grey("#607D8B");
  TntBitBtn1 = BigButton(" 全部开始(已勾选项)    ", "▶", green);
  // Only the start-all button is bold.
  QFont bold = TntBitBtn1->font();
  bold.setBold(true);
  TntBitBtn1->setFont(bold);
  TntBitBtn2 = BigButton(" 全部暂停                    ", "Ⅱ", orange);
  TntBitBtn3 = BigButton(" 开始下载(当前选择项)   ", "▷", green);
  TntBitBtn4 = BigButton(" 暂停下载(当前选择项)   ", "Ⅱ", orange);
  TntBitBtn5 = BigButton(" 重新解析                    ", "↻", blue);
  TntBitBtn10 = BigButton("创建桌面快捷方式         ", "★", blue);
  TntBitBtn12 = BigButton("删除选中                     ", "✕", QColor("#E53935"));
  TntBitBtn11 = BigButton("代理设置                     ", "P", grey);
  TntBitBtn14 = BigButton("计划下载任务             ", "◷", blue);
  TntBitBtn23 = BigButton("Vemlor转换工具            ", "⇄", grey);
  TntBitBtn13 = BigButton("Vemlor合并(简易版)      ", "∪", grey);
  TntBitBtn15 = BigButton("Vemlor合并(独立版)      ", "∪", grey);
  // The first tab holds eight buttons and the second tab holds four.
  page("常用功能", {TntBitBtn1, TntBitBtn2, TntBitBtn3, TntBitBtn4, TntBitBtn5, TntBitBtn10,
                    TntBitBtn12, TntBitBtn11});
  page("实用工具", {TntBitBtn14, TntBitBtn23, TntBitBtn13, TntBitBtn15});
  return PageControl1;
}

QWidget* TTntForm1::BuildFolderBar() {
  auto* layout = new QHBoxLayout;
  layout->addWidget(new QLabel("下载的文件保存在:"));
  // Read-only, frameless and transparent, so the save folder reads as plain text that can still be
  // selected.
  TntEdit1 = new QLineEdit;
  TntEdit1->setReadOnly(true);
  TntEdit1->setFrame(false);
  TntEdit1->setStyleSheet("background: transparent;");
  layout->addWidget(TntEdit1, 1);
  TntButton1 = new QPushButton("更改目录");
  // The change-folder button is created but kept hidden and disabled.
  TntButton1->setVisible(false);
  TntButton1->setEnabled(false);
  TntButton2 = new QPushButton("打开目录");
  TntBitBtn19 = new QPushButton("显示更多设置");
  layout->addWidget(TntButton1);
  layout->addWidget(TntButton2);
  layout->addWidget(TntBitBtn19);
  return Bar(33, layout);
}

QWidget* TTntForm1::BuildListTools() {
  auto* layout = new QHBoxLayout;
  TntBitBtn6 = new QPushButton("全选");
  TntBitBtn7 = new QPushButton("反选");
  TntBitBtn8 = new QPushButton("选中");
  TntBitBtn9 = new QPushButton("取消");
  for (QPushButton* button : {TntBitBtn6, TntBitBtn7, TntBitBtn8, TntBitBtn9}) layout->addWidget(button);
  layout->addSpacing(12);
  // The three list-tool boxes start ticked, unticked and ticked.
  TntCheckBox9 = Option("自动合并分段视频", true);
  TntCheckBox8 = Option("自动合并后删除原文件", false);
  TntCheckBox13 = Option("分组显示任务", true);
  for (QCheckBox* box : {TntCheckBox9, TntCheckBox8, TntCheckBox13}) layout->addWidget(box);
  layout->addStretch(1);
  return Bar(33, layout);
}

QWidget* TTntForm1::BuildOptionsPanel() {
  TntPanel2 = new QWidget;
  TntPanel2->setFixedHeight(83);
  auto* grid = new QGridLayout(TntPanel2);
  grid->setContentsMargins(6, 2, 6, 2);
  grid->setVerticalSpacing(2);
  SpinEdit1 = new QSpinBox;
  // Parallel tasks are bounded by kFewestParallel and kMostParallel and start at 5.
  SpinEdit1->setRange(kFewestParallel, kMostParallel);
  SpinEdit1->setValue(5);
  TntComboBox1 = new QComboBox;
  TntComboBox1->addItems(SpeedLimitEntries());
  SpinEdit2 = new QSpinBox;
  // The cache size runs from 0 to 5 MB and starts at 2.
  SpinEdit2->setRange(0, 5);
  SpinEdit2->setValue(2);
  SpinEdit2->setSuffix("MB ");
  SegmentsAtOnceEdit = new QSpinBox;
  SegmentsAtOnceEdit->setRange(1, engine::kMostSegmentsAtOnce);
  SegmentsAtOnceEdit->setValue(engine::kDefaultSegmentsAtOnce);
  SegmentsAtOnceEdit->setToolTip("m3u8视频每个任务同时下载的分段数,1为逐个下载");
  const auto labelled = [](const QString& caption, QWidget* control, const QString& unit = {}) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(caption));
    row->addWidget(control);
    if (!unit.isEmpty()) row->addWidget(new QLabel(unit));
    row->addStretch(1);
    return box;
  };
  grid->addWidget(labelled("同时下载任务数:", SpinEdit1), 0, 0);
  grid->addWidget(labelled("下载限速:", TntComboBox1, "KB/S"), 1, 0);
  grid->addWidget(labelled("缓存设置:", SpinEdit2), 2, 0);
  TntCheckBox11 = Option("开启Aero特效(不支持XP)", true,
                         "在Linux上窗口的透明与阴影等特效由桌面的窗口合成器提供,此项只保存您的选择");
  TntCheckBox5 = Option("自动创建桌面快捷方式", false, "可以方便您继续下载");
  TntCheckBox4 = Option("退出时提示", false);
  TntCheckBox2 = Option("修复合并后的FLV文件", false, "如文件上传视频网站遇到问题,可以尝试开启该功能");
  TntCheckBox1 = Option("下载完毕自动关机", false);
  TntCheckBox6 = Option("下载成功声音提示(单个)", false);
  TntCheckBox7 = Option("全部下载完毕声音提示", false);
  TntCheckBox3 = Option("自动重新解析", false, "当5个下载进程全部失败就会自动重新解析(仅一次)");
  TntCheckBox10 = Option("关闭文件校验", false, "某些用户可能出现卡99%的情况可以关闭文件校验解决.");
  TntCheckBox12 = Option("自动删除临时文件", false);
  const QCheckBox* order[] = {TntCheckBox11, TntCheckBox5, TntCheckBox4,  TntCheckBox2, TntCheckBox1,
                              TntCheckBox6,  TntCheckBox7, TntCheckBox3, TntCheckBox10, TntCheckBox12};
  // The ten boxes fill the grid column by column, three rows each: i % 3 is the row and 1 + i / 3
  // is the column. Boxes 0–2 go in column 1, 3–5 in column 2, 6–8 in column 3, and box 9
  // (TntCheckBox12) in row 0 of column 4.
  for (int i = 0; i < 10; ++i)
    grid->addWidget(const_cast<QCheckBox*>(order[i]), i % 3, 1 + i / 3);
  // Placed in row 1 of column 4, directly under TntCheckBox12.
  grid->addWidget(labelled("m3u8同时下载分段数:", SegmentsAtOnceEdit), 1, 4);
  // The options panel starts hidden.
  TntPanel2->setVisible(false);
  return TntPanel2;
}

void TTntForm1::FitColumns() {
  // The columns keep their proportions and fill the list's width: at the default size the last
  // one ("状态") is in view, and a larger window widens them all.
  // Below six tenths of their design they would cut their texts: the list scrolls instead.
  int designed = 0;
  for (const int width : kColumnWidths) designed += width;
  // With the 900-pixel design, the floor is 540 pixels, so a narrower viewport gets columns of 540
  // in total and scrolls.
  const int available = std::max(ListView1->viewport()->width(), designed * 6 / 10);
  int given = 0;
  for (int column = 0; column < tasks::TaskListModel::ColumnCount; ++column) {
    const bool last = column == tasks::TaskListModel::ColumnCount - 1;
    // Integer division rounds each column down, and the last column takes whatever is left so the
    // widths add up exactly to available. For a 1200-pixel viewport, columns 0–7 get 100, 200,
    // 166, 133, 133, 100, 133 and 133, which is 1098 in all, so the last column gets 102.
    const int width = last ? available - given : kColumnWidths[column] * available / designed;
    ListView1->setColumnWidth(column, width);
    given += width;
  }
}

void TTntForm1::BuildTaskList() {
  ListView1 = new QTreeView;
  // The status icons are handed to the model before the view is attached, so the first paint
  // already has them.
  session_.list.SetStatusIcons(StatusIcons());
  ListView1->setModel(&session_.list);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setUniformRowHeights(true);
  ListView1->setAllColumnsShowFocus(true);
  ListView1->setIndentation(10);
  ListView1->setIconSize(QSize(10, 10));
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  // The headers cannot be clicked, so there is no sorting by column. The last section does not
  // stretch, because FitColumns sets every width itself.
  ListView1->header()->setSectionsClickable(false);
  ListView1->header()->setStretchLastSection(false);
  ListView1->setStyleSheet(
      "QTreeView { background: #FBFDFF; color: #555555;"
      " selection-background-color: #3D7DD8; selection-color: white; }"
      "QTreeView::item { border-right: 1px solid #E4E8EE; border-bottom: 1px solid #E4E8EE; }"
      "QTreeView::item:selected { background: #3D7DD8; color: white; }" +
      QString(kScrollBars));
  FitColumns();
  qApp->installEventFilter(this);  // window-wide keys, the list's among them
  // A regrouping (delete) rebuilds the view's groups.
  connect(&session_.list, &QAbstractItemModel::modelReset, this, &TTntForm1::ShowGroups);
}

// Turning grouping off only removes the branch decoration and expanding; the rows then show flat.
void TTntForm1::ShowGroups() {
  const bool grouped = session_.list.GroupView();
  ListView1->setRootIsDecorated(grouped);
  ListView1->setItemsExpandable(grouped);
  if (!grouped) return;
  // Expanded again after each reset, since a reset leaves the groups collapsed. Each top-level row
  // is a group whose first cell is spanned across all columns, so the group title runs the width
  // of the row.
  ListView1->expandAll();
  for (int group = 0; group < session_.list.rowCount(); ++group)
    ListView1->setFirstColumnSpanned(group, {}, true);
}

QWidget* TTntForm1::BuildLogPane() {
  TntPanel6 = new QWidget;
  auto* layout = new QVBoxLayout(TntPanel6);
  layout->setContentsMargins(0, 0, 0, 0);
  TntListView1 = new QTreeView;
  TntListView1->setModel(&session_.log);
  TntListView1->setRootIsDecorated(false);
  TntListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  TntListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TntListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The first log column is 200 wide, and the last one takes the rest of the width.
  TntListView1->setColumnWidth(0, 200);
  TntListView1->header()->setStretchLastSection(true);
  TntListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  TntListView1->setStyleSheet(kScrollBars);
  layout->addWidget(TntListView1);
  // The log pane can be squeezed to no less than 60 pixels, and it starts hidden.
  TntPanel6->setMinimumHeight(60);
  TntPanel6->resize(TntPanel6->width(), 120);
  TntPanel6->setVisible(false);
  // Each new log line scrolls the pane to its bottom. The connection is bound to the view, so it
  // ends with the view.
  connect(&session_.log, &QAbstractItemModel::rowsInserted, TntListView1, [this] {
    TntListView1->scrollToBottom();
  });
  return TntPanel6;
}

void TTntForm1::BuildStatusBar() {
  TntStatusBar1 = new QStatusBar;
  const int widths[] = {260, 240, 200};
  // Three status panels with minimum widths of 260, 240 and 200. Only the third takes the bar's
  // spare width, and it is right-aligned.
  for (int i = 0; i < 3; ++i) {
    statusPanels[i] = new QLabel;
    // A panel grows with its text: the limit text is longer than the panel's design width.
    statusPanels[i]->setMinimumWidth(widths[i]);
    TntStatusBar1->addWidget(statusPanels[i], i == 2 ? 1 : 0);
  }
  statusPanels[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  statusPanels[0]->setText("Vemlor Tesra  批量下载,轻松合并");
  setStatusBar(TntStatusBar1);
}

void TTntForm1::BuildTray() {
  // The program's icon until downloads start (busy) or all have ended (finished).
  trayIcon = new QSystemTrayIcon(ProgramIcon(), this);
  auto* menu = new QMenu(this);
  // The tray menu forwards start-all and pause-all to the commands. Its exit item goes through
  // close(), so closeEvent runs as it does for the title bar.
  menu->addAction("全部开始", this, [this] { commands_.StartAll(); });
  menu->addAction("全部暂停", this, [this] { commands_.PauseAll(); });
  menu->addSeparator();
  menu->addAction("显示窗口", this, [this] { RestoreFromTray(); });
  menu->addAction("访问Qorvi主页", this, [this] { OpenInBrowser(session_.deploy.site); });
  menu->addAction("退出", this, [this] { close(); });
  trayIcon->setContextMenu(menu);
  // Only a plain click (Trigger) restores the window; other activations are left to the context
  // menu.
  connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::Trigger) RestoreFromTray();
  });
  // Without a system tray the icon is never shown.
  if (QSystemTrayIcon::isSystemTrayAvailable()) trayIcon->show();
}

}  // namespace app
