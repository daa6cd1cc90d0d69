/*
 * Centres a window on a visible reference widget's frame, else on the primary screen's available
 * area.
 */
#include "windows/window_placement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace windows {

void CentreOn(QWidget* window, const QWidget* over) {
  const QRect area = over && over->isVisible() ? over->frameGeometry()
                     : QApplication::primaryScreen()
                         ? QApplication::primaryScreen()->availableGeometry()
                         : QRect();
  // With no screen the rectangle is invalid and the window stays where it is.
  if (area.isValid()) window->move(area.center() - window->rect().center());
}

}  // namespace windows
