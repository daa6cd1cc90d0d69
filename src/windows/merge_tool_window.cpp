/*
 * A stay-on-top window that merges the session's task files from two pages, downloaded and
 * converted, each with its own start and import button. Open fills both lists from the session
 * table and album folder and sets up the output folder. Start hands one page's rows to merge_
 * together with a SmartMergeView, whose callbacks update the label, both progress bars, the row
 * icons and the session log during the run. Cancel and closing the window both tell merge_ to
 * stop.
 */
#include "windows/merge_tool_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/clock.h"
#include "windows/folder_picker.h"
#include "windows/window_placement.h"
#include "platform/dialog_service.h"
#include "postproc/tool_launchers.h"
#include "shell/merge_tick.h"

namespace windows {
namespace {

// Five columns, of which the last, at zero width, keeps each row's format word without showing it.
QTreeWidget* FileList() {
  auto* list = new QTreeWidget;
  list->setHeaderLabels({"ID", "名称", "来源", "组名", "格式"});
  list->setRootIsDecorated(false);
  list->setColumnWidth(0, 60);
  list->setColumnWidth(1, 260);
  list->setColumnWidth(2, 90);
  list->setColumnWidth(3, 110);
  list->header()->setStretchLastSection(false);
  list->setColumnWidth(4, 0);  // the format word is there for the merge, not for the eye
  return list;
}

}  // namespace

// openFolder_ serves the browse-folder button and the merge view. startStandalone_ runs only after
// the user agrees in OfferStandalone.
TTntForm8::TTntForm8(app::Session& session, std::function<void(const QString&)> openFolder,
                     std::function<void()> startStandalone, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      session_(session),
      openFolder_(std::move(openFolder)),
      startStandalone_(std::move(startStandalone)) {
  setWindowTitle("Vemlor合并 - 简易版");
  resize(640, 520);
  auto* rows = new QVBoxLayout(this);
  TntPageControl2 = new QTabWidget;
  ListView1 = FileList();
  TntListView1 = FileList();
  const auto page = [this](QTreeWidget* list, QPushButton* start, QPushButton* import) {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(import);
    buttons->addStretch();
    buttons->addWidget(start);
    layout->addLayout(buttons);
    return widget;
  };
  TntBitBtn1 = new QPushButton("开始智能合并");
  TntBitBtn2 = new QPushButton("开始智能合并  ");
  TntBitBtn3 = new QPushButton("我想导入文件   ");
  TntBitBtn15 = new QPushButton("我想导入文件   ");
  TntPageControl2->addTab(page(ListView1, TntBitBtn1, TntBitBtn3), "已下载的文件 (FLV/MP4)");
  TntPageControl2->addTab(page(TntListView1, TntBitBtn2, TntBitBtn15), "已转换的文件 (FLV/MP4)");
  rows->addWidget(TntPageControl2, 1);

  auto* folder = new QHBoxLayout;
  folder->addWidget(new QLabel("合并后文件保存位置:"));
  TntEdit1 = new QLineEdit;
  TntEdit1->setReadOnly(true);
  folder->addWidget(TntEdit1, 1);
  TntButton2 = new QPushButton("更改目录");
  TntButton3 = new QPushButton("访问目录");
  folder->addWidget(TntButton2);
  folder->addWidget(TntButton3);
  rows->addLayout(folder);
  auto* options = new QHBoxLayout;
  TntCheckBox1 = new QCheckBox("忽略已合并视频");
  TntButton1 = new QPushButton("取消");
  // Cancel stays disabled until a run starts.
  TntButton1->setEnabled(false);
  options->addWidget(TntCheckBox1);
  options->addStretch();
  options->addWidget(TntButton1);
  rows->addLayout(options);
  ProgressBar1 = new QProgressBar;
  TntProgressBar1 = new QProgressBar;
  // TntProgressBar1 shows a percentage, 0 to 100. ProgressBar1 gets its maximum from each progress
  // update.
  TntProgressBar1->setRange(0, 100);
  Label2 = new QLabel("准备就绪.");
  rows->addWidget(ProgressBar1);
  rows->addWidget(TntProgressBar1);
  rows->addWidget(Label2);
  auto* status = new QLabel("注意:合并过程中可能占用大量系统资源,请不要同时运行大型程序.");
  status->setStyleSheet("color: grey;");
  rows->addWidget(status);

  connect(TntBitBtn1, &QPushButton::clicked, this, [this] { Start(postproc::ToolPage::Downloaded); });
  connect(TntBitBtn2, &QPushButton::clicked, this, [this] { Start(postproc::ToolPage::Converted); });
  connect(TntButton1, &QPushButton::clicked, this, &TTntForm8::Cancel);
  connect(TntButton2, &QPushButton::clicked, this, &TTntForm8::ChooseOutputFolder);
  connect(TntButton3, &QPushButton::clicked, this, [this] { openFolder_(TntEdit1->text()); });
  connect(TntBitBtn3, &QPushButton::clicked, this, &TTntForm8::OfferStandalone);
  connect(TntBitBtn15, &QPushButton::clicked, this, &TTntForm8::OfferStandalone);
}

void TTntForm8::Open() {
  // A window that is already open is only brought forward; its lists are not refreshed.
  if (isVisible()) {
    showNormal();
    raise();
    return;
  }
  // When RefreshJoiners fails, a message is shown and the window does not open.
  if (!app::RefreshJoiners(session_)) {
    platform::Dialogs().Ask({postproc::MissingMergeComponents(session_.deploy.site), "错误",
                             platform::DialogIcon::Information});
    return;
  }
  downloaded_ = postproc::DownloadedRows(session_.table, session_.album.albumFolder);
  converted_ = postproc::ConvertedRows(session_.table, session_.album.albumFolder);
  Fill(ListView1, downloaded_);
  Fill(TntListView1, converted_);
  const QString output = postproc::ToolOutputFolder(session_.album.albumFolder, session_.localeId);
  // The output folder is created before it is shown. Clearing the cancel flag keeps an earlier
  // cancel from stopping the next run.
  QDir().mkpath(output);
  TntEdit1->setText(output);
  merge_.ClearCancel();
  Label2->setText("准备就绪...");
  ProgressBar1->setValue(0);
  TntPageControl2->setCurrentIndex(0);
  CentreOn(this, parentWidget());
  show();
  showNormal();
  raise();
}

// Items are added in row order, so topLevelItem(row) in Start's icon callback finds the item for
// rows[row].
void TTntForm8::Fill(QTreeWidget* list, const QList<postproc::ToolRow>& rows) {
  list->clear();
  for (const postproc::ToolRow& row : rows)
    list->addTopLevelItem(new QTreeWidgetItem(
        {QString::number(row.taskIndex), row.title, row.source, row.group, row.format}));
}

void TTntForm8::Start(postproc::ToolPage page) {
  if (merge_.Running()) return;  // "取消" enables a start button before the run has ended
  const bool downloaded = page == postproc::ToolPage::Downloaded;
  QTreeWidget* list = downloaded ? ListView1 : TntListView1;
  QList<postproc::ToolRow>& rows = downloaded ? downloaded_ : converted_;
  TntBitBtn1->setEnabled(false);
  // On the downloaded page only TntBitBtn1 is disabled, so the guard above also covers a click on
  // the other page's start button.
  if (!downloaded) TntBitBtn2->setEnabled(false);
  TntButton1->setEnabled(true);
  const QIcon done = style()->standardIcon(QStyle::SP_DialogApplyButton);
  const postproc::SmartMergeView view{
      [this](const QString& text) { Label2->setText(text); },
      [this](int position, int maximum) {
        // The maximum is held at 1 or more, because a 0–0 range turns a QProgressBar into a busy
        // indicator.
        ProgressBar1->setMaximum(std::max(1, maximum));
        ProgressBar1->setValue(position);
      },
      [this](int percent) { TntProgressBar1->setValue(percent); },
      [list, done](int row, int image) {
        // A nonzero image marks the row with the tick icon and zero clears it; a row number with
        // no item is ignored.
        if (QTreeWidgetItem* item = list->topLevelItem(row)) item->setIcon(0, image ? done : QIcon());
      },
      [] { platform::ProcessPendingEvents(); },
      openFolder_,
      [this](const QString& text, int level) { session_.log.Add(text, level); }};
  // The folder is passed on with a trailing slash. When Run returns, cancel is disabled again and
  // both start buttons are enabled.
  QString output = TntEdit1->text();
  if (!output.endsWith('/')) output += '/';
  merge_.Run(page, rows, session_.table, app::MergeSetupOf(session_), {output, TntCheckBox1->isChecked()},
             view);
  TntButton1->setEnabled(false);
  TntBitBtn1->setEnabled(true);
  TntBitBtn2->setEnabled(true);
}

// Cancel only asks merge_ to stop and re-enables TntBitBtn1; the label shows that stopping is in
// progress.
void TTntForm8::Cancel() {
  merge_.Cancel();
  Label2->setText("正在取消合并......");
  TntBitBtn1->setEnabled(true);
}

void TTntForm8::OfferStandalone() {
  const platform::DialogAnswer answer = platform::Dialogs().Ask(
      {"对不起,您使用的是Vemlor合并简易版,只能处理Vemlor自己下载的文件.如果您有外部文件需要合并,"
       "可以使用Vemlor合并独立版.\r\r现在需要立刻启动Vemlor合并独立版吗?",
       "合并", platform::DialogIcon::Information, platform::DialogButtons::YesNo});
  // A Yes closes this window first, so closeEvent cancels any run, and then starts the standalone
  // merger.
  if (answer != platform::DialogAnswer::Yes) return;
  close();
  startStandalone_();
}

void TTntForm8::ChooseOutputFolder() {
  const QString chosen = PickFolder(this, "请选择保存合并视频文件的目录：\n", TntEdit1->text());
  // An empty or blank choice keeps the current folder. Otherwise the trimmed path gets a trailing
  // slash.
  if (chosen.trimmed().isEmpty()) return;
  QString folder = chosen.trimmed();
  if (!folder.endsWith('/')) folder += '/';
  TntEdit1->setText(folder);
}

void TTntForm8::closeEvent(QCloseEvent* event) {
  // Every close cancels, even when no merge is running, and the close is always accepted.
  Cancel();
  event->accept();
}

}  // namespace windows
