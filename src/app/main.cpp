#include <QApplication>

#include <csignal>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/locale_codepage.h"
#include "platform/paths.h"
#include "platform/process_end.h"
#include "shell/app_worker_host.h"
#include "shell/headless_dialogs.h"
#include "shell/headless_run.h"
#include "shell/reparse.h"
#include "shell/settings_store.h"
#include "shell/startup.h"
#include "shell/timer_work.h"
#include "shell/version.h"
#include "windows/main_window.h"
#include "windows/new_task_window.h"
#include "windows/pictures.h"
#include "windows/qt_translations.h"
#include "windows/startup_window.h"
#include "windows/widget_dialogs.h"

namespace {

// Found by the update check of an installation: this program's version.
[[gnu::used]] const char kFileVersionNote[] = "TESRA-FILE-VERSION=0.4.8.10";

int RunWindowed(app::Session& session) {
  session.window.applicationTitle = app::kAppTitle;
  app::WidgetDialogs dialogs(session.window.applicationTitle);
  platform::SetDialogs(&dialogs);
  if (!app::PrepareToolFolder(session)) return 0;

  auto* splash = new windows::TTntForm4;
  QObject::connect(splash, &windows::TTntForm4::CancelConfirmed, [] { std::_Exit(1); });
  splash->show();
  splash->repaint();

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
  if (outcome == app::StartupOutcome::Ended) return session.endStatus;
  window.ApplyState();
  window.show();
  if (outcome == app::StartupOutcome::ProxySetup) window.OpenProxySettings();
  // A first visit asks for the folder and the naming choices before anything is downloaded.
  if (session.openNewTaskDialog) {
    auto* newTask = new windows::TTntForm13(session, [&window] { window.Commands().StartAll(); }, &window);
    QObject::connect(newTask, &windows::TTntForm13::Started, &window, [&window](bool minimise) {
      window.ApplyState();
      if (minimise) window.showMinimized();
    });
    newTask->show();
  }
  // Workers still winding down are not waited for: the list state and settings are saved, and
  // no worker may outlive the objects it reports to.
  platform::EndProcessNow(QApplication::exec());
}

}  // namespace

int main(int argc, char** argv) {
  // A file size limit must fail the write (the worker then says why), not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // Options of our own begin with "--"; what remains names the album.
  QStringList albumArguments;
  bool headless = false;
  bool afterReparse = false;
  for (int i = 1; i < argc; ++i) {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    if (argument == app::kHeadlessOption) headless = true;
    else if (argument == app::kAfterReparseOption) afterReparse = true;
    else if (!argument.startsWith("--")) albumArguments << argument;
  }
  if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Closing is the main window's decision (the close question may say No while the window sits in
  // the tray); the last message box closing must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(app::ProgramIcon());
  windows::InstallQtTranslations();

  app::Session session;
  session.localeId = platform::UserLocaleId();
  session.window.TntEdit1 = platform::DefaultDownloadFolder();
  session.programPath = QCoreApplication::applicationFilePath();
  session.arguments = albumArguments;
  if (afterReparse)
    session.automaticReparseQuietUntilMs = platform::AppClock().NowMs() + app::kQuietAfterAutomaticReparseMs;
  if (!headless) return RunWindowed(session);

  app::HeadlessDialogs dialogs;
  platform::SetDialogs(&dialogs);
  if (!app::PrepareToolFolder(session)) return 2;
  return app::RunHeadless(session, afterReparse);
}
