/*
 * Shows platform dialog requests as QMessageBox boxes. Three helpers translate the platform icon,
 * answer and button-set enums into Qt values, and Ask maps the clicked button back. Line breaks
 * are normalised, and a request with an empty title takes the application title, which is read
 * through a reference at the moment each box opens.
 */
#include "windows/widget_dialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace app {
namespace {

using platform::DialogAnswer;
using platform::DialogButtons;
using platform::DialogIcon;

QMessageBox::Icon IconOf(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::Information:
      return QMessageBox::Information;
    case DialogIcon::Question:
      return QMessageBox::Question;
    case DialogIcon::Warning:
      return QMessageBox::Warning;
    case DialogIcon::Error:
      return QMessageBox::Critical;
    case DialogIcon::None:
      break;
  }
  // DialogIcon::None, and any value no case names, gives a box with no icon.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ButtonOf(DialogAnswer answer) {
  switch (answer) {
    case DialogAnswer::Yes:
      return QMessageBox::Yes;
    case DialogAnswer::No:
      return QMessageBox::No;
    case DialogAnswer::Cancel:
      return QMessageBox::Cancel;
    case DialogAnswer::Ok:
      break;
  }
  // Ok, and any unnamed answer, makes Ok the default button.
  return QMessageBox::Ok;
}

QMessageBox::StandardButtons ButtonsOf(DialogButtons buttons) {
  switch (buttons) {
    case DialogButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case DialogButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case DialogButtons::Ok:
      break;
  }
  // A plain Ok set is the fallback for any value not named.
  return QMessageBox::Ok;
}

}  // namespace

DialogAnswer WidgetDialogs::Ask(const platform::DialogRequest& request) {
  QString text = request.text;
  // "\r\n" is replaced before a lone '\r', so "a\r\nb" becomes "a\nb" and not "a\n\nb".
  text.replace("\r\n", "\n").replace('\r', '\n');
  const QString title = request.title.isEmpty() ? applicationTitle_ : request.title;
  QMessageBox box(IconOf(request.icon), title, text, ButtonsOf(request.buttons),
                  QApplication::activeWindow());
  // A default button that is not in the box's button set has no effect.
  box.setDefaultButton(ButtonOf(request.defaultButton));
  switch (box.exec()) {
    case QMessageBox::Yes:
      return DialogAnswer::Yes;
    case QMessageBox::No:
      return DialogAnswer::No;
    case QMessageBox::Cancel:
      return DialogAnswer::Cancel;
    default:
      // Any other result, such as a box closed without one of the three buttons, counts as No for
      // a yes/no box and as Ok otherwise.
      return request.buttons == DialogButtons::YesNo ? DialogAnswer::No : DialogAnswer::Ok;
  }
}

}  // namespace app
