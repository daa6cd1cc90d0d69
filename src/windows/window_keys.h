#pragma once

class QAbstractButton;
class QWidget;

namespace windows {

// Enter and Return press `defaultButton` while it is enabled (none: they do nothing); Esc closes
// the window as its close box does. For windows that are no dialogs and so get neither by
// themselves.
void BindEnterAndEscape(QWidget* window, QAbstractButton* defaultButton);

}  // namespace windows
