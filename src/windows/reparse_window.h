#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace windows {

// The progress window of a custom album's re-parse: always on top, no title-bar buttons.
class TTntForm14 : public QWidget {
  Q_OBJECT
 public:
  explicit TTntForm14(QWidget* parent = nullptr);

  void ShowWith(int maximum, const QString& label);
  void Move(int position, const QString& label);
  // "取消" was pressed since the window was shown.
  bool CancelRequested() const { return cancelRequested_; }

  QLabel* TntLabel1;
  QProgressBar* TntProgressBar1;
  QPushButton* TntButton1;  // "取消"

 private:
  bool cancelRequested_ = false;
};

}  // namespace windows
