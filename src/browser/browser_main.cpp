// tesra-browser: the downloader's browser window in a process of its own, so that the downloader
// never loads the web engine. It shows one page at a time; a second start hands its page over.
#include <unistd.h>

#include <QApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <cstdio>

#include "browser/browser_window.h"
#include "platform/single_instance.h"
#include "windows/browser_request.h"
#include "windows/pictures.h"
#include "windows/qt_translations.h"

namespace {

void Show(windows::TTntForm5& window, const windows::BrowserRequest& request) {
  window.Navigate(request.address, request.width);
  window.CentreAt(request.centre);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The engine's sandbox refuses root.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // The engine's own diagnostics stay out of the terminal; errors still come through.
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=2");
  QLoggingCategory::setFilterRules("qt.webenginecontext.info=false");
  QApplication application(argc, argv);
  QApplication::setWindowIcon(app::ProgramIcon());
  windows::InstallQtTranslations();

  const std::optional<windows::BrowserRequest> request =
      windows::ReadBrowserRequest(QApplication::arguments().mid(1).join('\n').toUtf8());
  if (!request) {
    std::fputs("usage: tesra-browser <width> <centre x> <centre y> <http(s) address>\n", stderr);
    return 2;
  }
  platform::SingleInstance instance;
  if (!instance.Claim(windows::kBrowserInstanceName, request->Text())) return 0;  // handed over

  windows::TTntForm5 window;
  QObject::connect(&instance, &platform::SingleInstance::Asked, &window,
                   [&window](const QByteArray& text) {
                     if (const auto asked = windows::ReadBrowserRequest(text)) Show(window, *asked);
                   });
  Show(window, *request);
  return QApplication::exec();
}
