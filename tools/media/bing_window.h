#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "bing_job.h"

namespace bing {

// bing.exe's window: the files to join in their order, the output, and the join's progress. The
// decisions are bing_selection's and the work is Job's; closing the window cancels a join.
class Window : public QWidget {
  Q_OBJECT
 public:
  explicit Window(QWidget* parent = nullptr);

 private:
  void AddFiles();
  void MoveCurrent(int step);
  void BrowseOutput();
  void Start();
  void Finish(const QString& status, bool joined);
  void SetRunning(bool running);

  QListWidget* files_;
  QLineEdit* output_;
  QProgressBar* progress_;
  QLabel* status_;
  QString lastFolder_;  // where the file choosers open: the folder of the last file chosen
  QPushButton* start_;
  QPushButton* cancel_;
  QList<QWidget*> editing_;  // what a running join disables
  std::unique_ptr<Job> job_;
};

}  // namespace bing
