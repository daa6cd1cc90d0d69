#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "shell/session.h"

namespace windows {

// The small progress window shown while the program starts.
class TTntForm4 : public QWidget, public app::StartupView {
  Q_OBJECT
 public:
  explicit TTntForm4(QWidget* parent = nullptr);

  void SetStatusLine(const QString& text) override;
  void SetDetailLine(const QString& text) override;
  void FillProgress() override;
  void HideSplash() override;

  QLabel* TntLabel2;
  QLabel* TntLabel1;
  QProgressBar* TntProgressBar1;
  QPushButton* TntButton1;

 signals:
  // "取消" confirmed: the process is to end at once.
  void CancelConfirmed();

 private:
  void TntButton1Click();
  void Repaint();
};

}  // namespace windows
