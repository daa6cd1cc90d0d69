/*
 * Builds and runs the first-visit new task dialog: the constructor lays out a banner, the album
 * facts from app::FillNewTask and seven option boxes, then Show copies an app::NewTaskChoices into
 * the widgets and Choices reads them back. Browsing for a folder sends the current choices through
 * app::ChooseNewTaskFolder and shows the result again. "开始" passes the choices to
 * app::AcceptNewTask and, once they are accepted, hides the dialog and emits Started. "退出" ends
 * the whole process at once.
 */
#include "windows/new_task_window.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "platform/process_end.h"
#include "windows/folder_picker.h"
#include "windows/window_keys.h"
#include "windows/window_placement.h"

namespace windows {
namespace {

// Read-only value text in grey, used for the album facts and the free-space line.
QLabel* Grey(const QString& text) {
  auto* label = new QLabel(text);
  label->setStyleSheet("color: grey;");
  return label;
}

}  // namespace

TTntForm13::TTntForm13(app::Session& session, std::function<void()> startAll, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      session_(session),
      startAll_(std::move(startAll)) {
  setWindowTitle("新建任务");
  setFixedSize(448, 439);
  auto* rows = new QVBoxLayout(this);
  auto* banner = new QLabel("Vemlor Tesra");
  banner->setFixedHeight(71);
  banner->setStyleSheet("background: #0B3D91; color: white; font-size: 24px; font-weight: bold; padding-left: 16px;");
  rows->addWidget(banner);
  // Filled before any widget so the facts grid can use it; the editable widgets get their values
  // later from Show, once they all exist.
  shown_ = app::FillNewTask(session_);
  auto* facts = new QGridLayout;
  facts->addWidget(new QLabel("视频名称:"), 0, 0);
  facts->addWidget(Grey(shown_.albumName), 0, 1);
  facts->addWidget(new QLabel("视频来源:"), 1, 0);
  facts->addWidget(Grey(shown_.source), 1, 1);
  facts->addWidget(new QLabel("视频数量:"), 2, 0);
  facts->addWidget(Grey(shown_.taskCount), 2, 1);
  facts->addWidget(new QLabel("保存位置:"), 3, 0);
  TntEdit1 = new QLineEdit;
  TntEdit1->setReadOnly(true);
  TntEdit1->setFrame(false);
  TntButton1 = new QPushButton("浏览");
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(TntEdit1, 1);
  folderRow->addWidget(TntButton1);
  facts->addLayout(folderRow, 3, 1);
  TntLabel9 = Grey({});
  // Replaces Grey's style outright, so the grey colour has to be repeated here.
  TntLabel9->setStyleSheet("color: grey; font-size: 11px;");
  facts->addWidget(TntLabel9, 4, 1);
  rows->addLayout(facts);

  TntCheckBox1 = new QCheckBox("自动合并分段视频");
  TntCheckBox5 = new QCheckBox("自动合并后删除原文件");
  TntCheckBox3 = new QCheckBox("立即开始下载");
  TntCheckBox2 = new QCheckBox("创建桌面快捷方式(方便继续下载)");
  TntCheckBox4 = new QCheckBox("使用ID作为文件名前缀");
  TntCheckBox6 = new QCheckBox("使用来源作为文件名前缀");
  TntCheckBox7 = new QCheckBox("开始下载后最小化窗口");
  auto* boxes = new QGridLayout;
  const QCheckBox* order[] = {TntCheckBox1, TntCheckBox5, TntCheckBox3, TntCheckBox2,
                              TntCheckBox4, TntCheckBox6, TntCheckBox7};
  // Two columns filled row by row: index i goes to row i / 2, column i % 2, so TntCheckBox4 (i =
  // 4) lands at row 2, column 0 and the seventh box sits alone in row 3.
  for (int i = 0; i < 7; ++i) boxes->addWidget(const_cast<QCheckBox*>(order[i]), i / 2, i % 2);
  rows->addLayout(boxes);
  rows->addStretch(1);
  TntButton2 = new QPushButton("开始");
  TntButton3 = new QPushButton("退出");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(TntButton2);
  buttons->addWidget(TntButton3);
  rows->addLayout(buttons);

  Show(shown_);
  // Keeps TntCheckBox5 usable only while auto merge is ticked; Show may also set its enabled state
  // from the stored choices.
  connect(TntCheckBox1, &QCheckBox::clicked, this, [this](bool on) { TntCheckBox5->setEnabled(on); });
  connect(TntButton1, &QPushButton::clicked, this, &TTntForm13::TntButton1Click);
  connect(TntButton2, &QPushButton::clicked, this, &TTntForm13::TntButton2Click);
  BindEnterAndEscape(this, TntButton2);
  // Ends the process with exit code 0 rather than only closing the dialog.
  connect(TntButton3, &QPushButton::clicked, this, [] { platform::EndProcessNow(0); });
  CentreOn(this, parentWidget());
}

void TTntForm13::Show(const app::NewTaskChoices& c) {
  TntEdit1->setText(c.folder);
  TntLabel9->setText(c.freeSpace);
  TntCheckBox1->setChecked(c.autoMerge);
  TntCheckBox5->setChecked(c.deleteAfterMerge);
  TntCheckBox5->setEnabled(c.deleteEnabled);
  TntCheckBox3->setChecked(c.startNow);
  TntCheckBox2->setChecked(c.desktopShortcut);
  TntCheckBox4->setChecked(c.idPrefix);
  TntCheckBox6->setChecked(c.sourcePrefix);
  TntCheckBox7->setChecked(c.minimise);
}

app::NewTaskChoices TTntForm13::Choices() const {
  // Starts from shown_ so fields with no widget, such as the album name, source and task count,
  // pass through unchanged.
  app::NewTaskChoices c = shown_;
  c.folder = TntEdit1->text();
  c.freeSpace = TntLabel9->text();
  c.autoMerge = TntCheckBox1->isChecked();
  c.deleteAfterMerge = TntCheckBox5->isChecked();
  // The enabled state is part of the choices, so a disabled TntCheckBox5 is reported as disabled.
  c.deleteEnabled = TntCheckBox5->isEnabled();
  c.startNow = TntCheckBox3->isChecked();
  c.desktopShortcut = TntCheckBox2->isChecked();
  c.idPrefix = TntCheckBox4->isChecked();
  c.sourcePrefix = TntCheckBox6->isChecked();
  c.minimise = TntCheckBox7->isChecked();
  return c;
}

void TTntForm13::TntButton1Click() {
  const QString chosen =
      PickFolder(this, "请选择保存下载视频文件的目录：\n\n注意:不要直接下载视频到移动磁盘", TntEdit1->text());
  // An empty result means the picker was cancelled; the shown choices stay as they were.
  if (chosen.isEmpty()) return;
  app::NewTaskChoices c = Choices();
  // The current widgets are read first, so unsaved ticks survive the folder change when Show
  // redraws them.
  app::ChooseNewTaskFolder(session_, c, chosen);
  Show(c);
}

void TTntForm13::TntButton2Click() {
  // Disabled while AcceptNewTask runs so a second click cannot submit twice; it is re-enabled only
  // when the choices are refused.
  TntButton2->setEnabled(false);
  const app::NewTaskChoices c = Choices();
  if (!app::AcceptNewTask(session_, c, startAll_)) {
    TntButton2->setEnabled(true);  // another folder, another try
    return;
  }
  hide();
  // Emitted after hiding, carrying the "开始下载后最小化窗口" choice to the receiver.
  emit Started(c.minimise);
}

}  // namespace windows
