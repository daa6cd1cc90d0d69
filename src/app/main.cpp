#include <QApplication>
#include <cstdlib>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/app_worker_host.h"
#include "app/main_window.h"
#include "app/settings_store.h"
#include "app/startup.h"
#include "app/timer_work.h"
#include "app/version.h"
#include "app/widget_dialogs.h"
#include "auxiliary/startup_window.h"
#include "platform/locale_codepage.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QTranslator qtTexts;
  if (qtTexts.load(QLocale::system(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);
  app::WidgetDialogs dialogs;
  platform::SetDialogs(&dialogs);

  app::Session session;
  session.localeId = platform::UserLocaleId();
  session.window.TntEdit1 = platform::DefaultDownloadFolder();
  session.programPath = QCoreApplication::applicationFilePath();
  session.arguments = QCoreApplication::arguments().mid(1);
  if (!app::PrepareToolFolder(session)) return 0;

  auto* splash = new auxiliary::TTntForm4;
  QObject::connect(splash, &auxiliary::TTntForm4::CancelConfirmed, [] { std::_Exit(1); });
  splash->show();
  splash->repaint();
  QApplication::setApplicationDisplayName(app::kAppTitle);

  app::AppWorkerHost workerHost(session);
  app::ConnectTimerWork(session, workerHost);
  app::TTntForm1 window(session, {app::SaveListStateNow, app::SaveSettings,
                                  [&window](app::Session&) { window.Commands().PauseAll(); }});
  workerHost.showBalloon = [&window](const QString& title, const QString& text) {
    window.ShowBalloon(title, text);
  };
  app::StartupServices services = app::ProgramStartupServices();
  services.startAll = [&window](app::Session&) { window.Commands().StartAll(); };
  const app::StartupOutcome outcome = app::RunMainWindowCreation(session, *splash, services);
  delete splash;
  if (outcome == app::StartupOutcome::Ended) return 0;
  window.ApplyState();
  window.show();
  return QApplication::exec();
}
