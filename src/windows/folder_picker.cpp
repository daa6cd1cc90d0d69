/*
 * Shows the directory chooser with the prompt collapsed to a single line by simplified().
 */
#include "windows/folder_picker.h"

#include <QFileDialog>

namespace windows {

QString PickFolder(QWidget* parent, const QString& prompt, const QString& start) {
  return QFileDialog::getExistingDirectory(parent, prompt.simplified(), start);
}

}  // namespace windows
