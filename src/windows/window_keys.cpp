#include "windows/window_keys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace windows {
namespace {

// Sees the keys that the window's controls leave to it (a field takes its own Enter first).
class EnterAndEscape : public QObject {
 public:
  EnterAndEscape(QWidget* window, QAbstractButton* defaultButton)
      : QObject(window), window_(window), defaultButton_(defaultButton) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_ || event->type() != QEvent::KeyPress) return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    if (press->modifiers() & ~Qt::KeypadModifier) return false;
    if (press->key() == Qt::Key_Escape) {
      window_->close();
      return true;
    }
    if (press->key() != Qt::Key_Return && press->key() != Qt::Key_Enter) return false;
    // A button with the focus takes Enter itself, as in a dialog.
    auto* focused = qobject_cast<QPushButton*>(window_->focusWidget());
    QAbstractButton* button = focused ? focused : defaultButton_.data();
    if (!button || !button->isEnabled() || !button->isVisible()) return false;
    button->click();
    return true;
  }

 private:
  QWidget* window_;
  QPointer<QAbstractButton> defaultButton_;
};

}  // namespace

void BindEnterAndEscape(QWidget* window, QAbstractButton* defaultButton) {
  if (auto* push = qobject_cast<QPushButton*>(defaultButton)) push->setDefault(true);
  window->installEventFilter(new EnterAndEscape(window, defaultButton));
}

}  // namespace windows
