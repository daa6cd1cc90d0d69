/*
 * Gives the main window's timers their periodic work and builds the download workers that the
 * start tick asks for. The start tick hands the dispatcher a callback that calls StartTaskWorker.
 * That function copies the session's album, deployment and control values into engine settings and
 * starts a TDownload that reports to the shared host. The other ticks run the dispatcher's status
 * work, save the list state and run the merge tick kept in the session. Every handler holds the
 * session and the host by reference, so both must outlive the timers' connections.
 */
#include "shell/timer_work.h"

#include "engine/engine_branches.h"
#include "engine/tdownload.h"
#include "platform/locale_codepage.h"
#include "shell/merge_tick.h"
#include "shell/speed_limit.h"
#include "tasks/list_files.h"

namespace app {

void SaveListStateNow(Session& session) {
  // In proxy-setup mode there is no album folder: nothing to save, and nowhere. A first visit
  // counts once its new task dialog is accepted: a list state would skip the dialog next time.
  if (session.album.albumFolder.isEmpty() || session.openNewTaskDialog) return;
  tasks::SaveListState(session.list, session.table, session.album.albumFolder);
}

void StartTaskWorker(Session& session, engine::WorkerHost& host, tasks::Rmusic& task,
                     const QString& label) {
  engine::EngineSettings settings;
  settings.albumFolder = session.album.albumFolder;
  settings.site = session.site;
  // Status codes are recorded only for an album without an AlbumFormat; a headless session never
  // parks a worker on a full disk.
  settings.recordStatusCodes = session.album.AlbumFormat.isEmpty();
  settings.localeId = session.localeId;
  settings.serviceDomain = platform::ToAnsi(session.deploy.domain);
  settings.serviceBase = session.deploy.service;
  settings.salt = platform::ToAnsi(session.deploy.salt);
  settings.probeReferer = platform::ToAnsi(session.deploy.probeReferer);
  settings.parkOnFullDisk = !session.headless;
  settings.toolFolder = session.toolFolder;
  settings.installFolder = session.installFolder;
  settings.cookieSite = session.deploy.cookieSite;
  settings.siteKeys = session.deploy.sites;
  settings.updateBase = session.deploy.update;
  settings.downloaderMd5 = session.deploy.downrtmpMd5;
  settings.playlistKindsUnknown = session.localAlbum.has_value();
  // An album of the user's own asks the service nothing (its resolvers' requests among it).
  if (!MayAskService(session)) {
    settings.serviceDomain.clear();
    settings.serviceBase.clear();
    settings.updateBase.clear();
  }
  // Created on the first call and shared by every worker started afterwards in this process.
  static const auto branches = std::make_shared<engine::EngineBranches>();
  auto* worker = new engine::TDownload(
      task, platform::ToAnsi(session.site.L), platform::ToAnsi(task.Referer.get()),
      task.WorkerParam, platform::ToAnsi(task.CurrentUrl.get()), task.FileBase.get(),
      task.AltAddresses, task.Addresses, {settings, session.controls, host, branches});
  worker->SetLabel(label);
  worker->start();
}

void ConnectTimerWork(Session& session, engine::WorkerHost& host) {
  MainTimers& timers = session.timers;
  QObject::connect(&timers.Timer1, &QTimer::timeout, &timers, [&session, &host] {
    session.dispatcher.Timer1Timer(session.window.SpinEdit1,
                                   [&session, &host](tasks::Rmusic& task, const QString& label) {
                                     StartTaskWorker(session, host, task, label);
                                   });
  });
  QObject::connect(&timers.Timer5, &QTimer::timeout, &timers, [&session] {
    // Stopping before the work and starting after it makes the next tick count its interval from
    // the end of this run. An index outside the speed-limit list gives an empty entry text.
    session.timers.Timer5.stop();
    session.dispatcher.Timer5Timer(
        {session.localeId, session.window.caption,
         SpeedLimitEntries().value(session.window.TntComboBox1)},
        session.status);
    session.timers.Timer5.start();
  });
  QObject::connect(&timers.Timer3, &QTimer::timeout, &timers, [&session] { SaveListStateNow(session); });
  // The services are built once here and held by value; keeping the call in the session lets it
  // run outside this timer as well.
  session.runMergeTick = [&session, services = ProgramMergeTickServices(host)] {
    MergeTick(session, services);
  };
  QObject::connect(&timers.Timer7, &QTimer::timeout, &timers, [&session] { session.runMergeTick(); });
}

}  // namespace app
