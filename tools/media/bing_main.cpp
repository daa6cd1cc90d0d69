// bing.exe: a window that joins the FLV or MP4 files a user picks.
#include <QApplication>

#include "bing_window.h"
#include "interrupt_cleanup.h"
#include "media_error.h"
#include "windows/pictures.h"
#include "windows/qt_translations.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setWindowIcon(app::ProgramIcon());
  windows::InstallQtTranslations();
  // FFmpeg's own messages go into a failed join's text; a killed run leaves no temporary.
  media::CaptureAvLog();
  media::InstallInterruptCleanup();
  bing::Window window;
  window.show();
  return app.exec();
}
