#pragma once

class QWidget;

namespace windows {

// Puts `window` at the centre of `over` when that is on screen, else of the screen.
void CentreOn(QWidget* window, const QWidget* over);

}  // namespace windows
