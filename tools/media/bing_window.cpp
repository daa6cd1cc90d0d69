/*
 * Builds the join window and drives one Job at a time. Start reads the list in display order and
 * asks bing_selection for a problem or a plan. It then connects the job's signals as queued and
 * disables editing, which stays off until an end signal reaches Finish.
 */
#include "bing_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

#include "windows/window_keys.h"

namespace bing {

namespace {

// Opening inputs and saving the output use the same filter, which offers the MP4 family's
// extensions alongside FLV and MP4.
const QString kMediaFilter = QStringLiteral("视频文件 (*.flv *.mp4 *.f4v *.m4v)");

}  // namespace

Window::Window(QWidget* parent) : QWidget(parent), lastFolder_(QDir::homePath()) {
  setWindowTitle(QStringLiteral("Vemlor合并(独立版)"));
  resize(640, 420);

  files_ = new QListWidget;
  auto* add = new QPushButton(QStringLiteral("添加文件…"));
  auto* remove = new QPushButton(QStringLiteral("移除"));
  auto* up = new QPushButton(QStringLiteral("上移"));
  auto* down = new QPushButton(QStringLiteral("下移"));
  auto* clear = new QPushButton(QStringLiteral("清空"));
  output_ = new QLineEdit;
  auto* browse = new QPushButton(QStringLiteral("浏览…"));
  start_ = new QPushButton(QStringLiteral("开始合并"));
  cancel_ = new QPushButton(QStringLiteral("取消"));
  cancel_->setEnabled(false);
  progress_ = new QProgressBar;
  progress_->setRange(0, 100);
  progress_->setValue(0);
  status_ = new QLabel;
  status_->setWordWrap(true);
  // These are every control that changes the selection or starts a join. SetRunning switches them
  // as a group, opposite to the cancel button.
  editing_ = {files_, add, remove, up, down, clear, output_, browse, start_};

  auto* listButtons = new QVBoxLayout;
  for (QPushButton* button : {add, remove, up, down, clear}) listButtons->addWidget(button);
  listButtons->addStretch();
  auto* list = new QHBoxLayout;
  list->addWidget(files_);
  list->addLayout(listButtons);
  auto* output = new QHBoxLayout;
  output->addWidget(new QLabel(QStringLiteral("输出文件：")));
  output->addWidget(output_);
  output->addWidget(browse);
  auto* run = new QHBoxLayout;
  run->addWidget(progress_);
  run->addWidget(start_);
  run->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("输入文件（按列表顺序合并）：")));
  layout->addLayout(list);
  layout->addLayout(output);
  layout->addLayout(run);
  layout->addWidget(status_);

  connect(add, &QPushButton::clicked, this, &Window::AddFiles);
  // Deleting the item takes it out of the list. With no current item this deletes null, which does
  // nothing.
  connect(remove, &QPushButton::clicked, this, [this] { delete files_->currentItem(); });
  connect(up, &QPushButton::clicked, this, [this] { MoveCurrent(-1); });
  connect(down, &QPushButton::clicked, this, [this] { MoveCurrent(1); });
  connect(clear, &QPushButton::clicked, files_, &QListWidget::clear);
  connect(browse, &QPushButton::clicked, this, &Window::BrowseOutput);
  connect(start_, &QPushButton::clicked, this, &Window::Start);
  windows::BindEnterAndEscape(this, start_);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // Cancel is enabled only while a job runs, so job_ is set here. Editing comes back only when
    // the job's cancelled, done or failed signal arrives.
    job_->Cancel();
    cancel_->setEnabled(false);
    status_->setText(QStringLiteral("正在取消…"));
  });
}

void Window::AddFiles() {
  const QStringList chosen =
      QFileDialog::getOpenFileNames(this, QStringLiteral("添加文件"), lastFolder_, kMediaFilter);
  if (chosen.isEmpty()) return;
  lastFolder_ = QFileInfo(chosen.last()).path();
  files_->addItems(chosen);
}

void Window::MoveCurrent(int step) {
  const int row = files_->currentRow();
  const int target = row + step;
  // With no selection, or a move past either end, nothing happens. For example, step -1 on row 0
  // gives a target of -1 and returns.
  if (row < 0 || target < 0 || target >= files_->count()) return;
  // takeItem removes the row first, so inserting at target moves it exactly one place.
  files_->insertItem(target, files_->takeItem(row));
  files_->setCurrentRow(target);
}

void Window::BrowseOutput() {
  // An empty output field opens the save dialog in the last folder. Otherwise it opens at the
  // current output.
  const QString suggestion = output_->text().isEmpty() ? lastFolder_ : output_->text();
  const QString chosen =
      QFileDialog::getSaveFileName(this, QStringLiteral("输出文件"), suggestion, kMediaFilter);
  if (chosen.isEmpty()) return;
  lastFolder_ = QFileInfo(chosen).path();
  output_->setText(chosen);
}

void Window::Start() {
  QList<Input> inputs;
  for (int row = 0; row < files_->count(); ++row) {
    const QString path = files_->item(row)->text();
    // Each container is read from the file's bytes at the moment of starting, so the list itself
    // holds only paths.
    inputs.append({path, ContainerOf(path)});
  }
  const QString output = output_->text();
  if (const Problem problem = CheckSelection(inputs, output); problem != Problem::None) {
    status_->setText(ProblemText(problem));
    QMessageBox::warning(this, windowTitle(), ProblemText(problem));
    return;
  }

  // Assigning a new job destroys the previous one, whose destructor cancels it and waits for its
  // thread.
  job_ = std::make_unique<Job>(PlanJoin(inputs, output));
  // The job's signals come from its own thread; queued, they reach the widgets on theirs.
  connect(job_.get(), &Job::progressed, progress_, &QProgressBar::setValue, Qt::QueuedConnection);
  connect(
      job_.get(), &Job::done, this,
      [this, output] { Finish(QStringLiteral("合并完成：%1").arg(output), true); },
      Qt::QueuedConnection);
  connect(
      job_.get(), &Job::cancelled, this,
      [this] { Finish(QStringLiteral("已取消，没有留下输出文件。"), false); },
      Qt::QueuedConnection);
  connect(
      job_.get(), &Job::failed, this,
      [this](const QString& error) {
        Finish(QStringLiteral("合并失败：%1").arg(error), false);
        QMessageBox::warning(this, windowTitle(), status_->text());
      },
      Qt::QueuedConnection);
  // The bar is reset so a bar left at 100 by an earlier join does not show before the first
  // report.
  progress_->setValue(0);
  status_->setText(QStringLiteral("正在合并…"));
  SetRunning(true);
  job_->Start();
}

void Window::Finish(const QString& status, bool joined) {
  // A bar left part-way would suggest a part-way file; none is left.
  if (!joined) progress_->setValue(0);
  status_->setText(status);
  SetRunning(false);
}

void Window::SetRunning(bool running) {
  // editing_ includes start_, so a second join cannot be started while one runs.
  for (QWidget* widget : editing_) widget->setEnabled(!running);
  cancel_->setEnabled(running);
}

}  // namespace bing
