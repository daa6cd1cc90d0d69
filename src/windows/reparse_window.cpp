/*
 * Shows a progress window for re-parsing whose cancel button only raises cancelRequested_ and
 * changes the label. ShowWith resets the range and the flag, and Move advances the bar.
 */
#include "windows/reparse_window.h"

#include "windows/window_placement.h"

namespace windows {

TTntForm14::TTntForm14(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
  setWindowTitle("重新解析");
  setFixedSize(476, 104);
  TntLabel1 = new QLabel(this);
  TntLabel1->setGeometry(16, 10, 385, 25);
  TntProgressBar1 = new QProgressBar(this);
  TntProgressBar1->setGeometry(16, 44, 381, 29);
  TntButton1 = new QPushButton("取消", this);
  TntButton1->setGeometry(404, 44, 60, 29);
  connect(TntButton1, &QPushButton::clicked, this, [this] {
    cancelRequested_ = true;
    TntLabel1->setText("正在取消......");
  });
}

void TTntForm14::ShowWith(int maximum, const QString& label) {
  // A negative maximum becomes 0.
  TntProgressBar1->setRange(0, std::max(0, maximum));
  TntProgressBar1->setValue(0);
  TntLabel1->setText(label);
  cancelRequested_ = false;
  CentreOn(this, parentWidget());
  show();
}

void TTntForm14::Move(int position, const QString& label) {
  // Positions past the maximum are held at the maximum, so a position of 7 with a maximum of 5
  // shows 5.
  TntProgressBar1->setValue(std::min(position, TntProgressBar1->maximum()));
  TntLabel1->setText(label);
}

}  // namespace windows
