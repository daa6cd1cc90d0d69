#pragma once

#include <QString>

class QWidget;

namespace windows {

// The folder chooser, starting at `start`; empty when cancelled. A title bar holds one line, so
// the prompt's line breaks become blanks.
QString PickFolder(QWidget* parent, const QString& prompt, const QString& start);

}  // namespace windows
