/*
 * Builds the start-up progress window and serves the start-up sequence through app::StartupView.
 * Each text or progress setter repaints at once and then lets pending events run, so the change
 * shows while start-up keeps working on this thread. The cancel button only asks for confirmation,
 * and emits CancelConfirmed when the answer is yes.
 */
#include "windows/startup_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/clock.h"
#include "platform/dialog_service.h"

namespace windows {

TTntForm4::TTntForm4(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      TntLabel2(new QLabel("正在从服务器获取相关数据......")),
      TntLabel1(new QLabel("请耐心等待")),
      TntProgressBar1(new QProgressBar),
      TntButton1(new QPushButton("取消")) {
  setWindowTitle("Vemlor初始化");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TntLabel2);
  layout->addWidget(TntLabel1);
  layout->addWidget(TntProgressBar1);
  layout->addWidget(TntButton1, 0, Qt::AlignRight);
  layout->addWidget(new QLabel("Vemlor荣誉出品"), 0, Qt::AlignRight);
  TntProgressBar1->setRange(0, 100);
  TntProgressBar1->setValue(0);
  setFixedWidth(360);
  // The width is fixed first, so adjustSize settles the height; centring then uses the final size.
  adjustSize();
  // With no primary screen the window keeps the position Qt gives it.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  connect(TntButton1, &QPushButton::clicked, this, &TTntForm4::TntButton1Click);
}

void TTntForm4::Repaint() {
  repaint();
  // repaint() paints at once, and the pending-event call lets the new text show before the caller
  // goes on.
  platform::ProcessPendingEvents();
}

void TTntForm4::SetStatusLine(const QString& text) {
  TntLabel2->setText(text);
  Repaint();
}

void TTntForm4::SetDetailLine(const QString& text) {
  TntLabel1->setText(text);
  Repaint();
}

void TTntForm4::FillProgress() {
  // The range set in the constructor is 0 to 100, so this sets the bar to 100.
  TntProgressBar1->setValue(TntProgressBar1->maximum());
  Repaint();
}

void TTntForm4::HideSplash() { hide(); }

void TTntForm4::TntButton1Click() {
  // A "no" answer does nothing, so the window and start-up go on.
  if (platform::AskYesNo("确定要关闭Vemlor下载器吗?", "退出")) emit CancelConfirmed();
}

}  // namespace windows
