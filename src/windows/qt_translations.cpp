/*
 * Loads Qt's "qtbase" translation for the system locale and installs it for the application's
 * lifetime, deleting the translator if nothing loads.
 */
#include "windows/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace windows {

void InstallQtTranslations() {
  auto* texts = new QTranslator(QCoreApplication::instance());
  if (texts->load(QLocale::system(), "qtbase", "_",
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(texts);
  else
    delete texts;
}

}  // namespace windows
