#include "shell/merge_tick.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "components/checked_fetch.h"
#include "platform/dialog_service.h"
#include "platform/replace_file.h"
#include "postproc/tbing.h"
#include "shell/timer_work.h"

namespace app {
namespace {

const char* const kJoiners[] = {"flvjoin.exe", "mp4join.exe"};

bool JoinersPresent(const Session& session) {
  for (const char* joiner : kJoiners)
    if (!QFileInfo::exists(session.toolFolder + joiner)) return false;
  return true;
}

// The joiner beside the program replaces the one in the tool folder; when that cannot be done
// (no such file, the same folder, a full disk) the one there stays.
void ReplaceJoiner(const Session& session, const char* joiner) {
  const QString source = session.installFolder + joiner;
  const QString target = session.toolFolder + joiner;
  if (session.installFolder.isEmpty() || !QFileInfo::exists(source) ||
      QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
    return;
  const QString fresh = target + ".new";
  QFile::remove(fresh);
  if (!QFile::copy(source, fresh)) return;
  platform::ReplaceFile(fresh, target);
}

// Once a run: the joiners beside the program replace those in the tool folder.
void CopyJoinersOnce(Session& session) {
  if (session.joinersCopied) return;
  session.joinersCopied = true;
  for (const char* joiner : kJoiners) ReplaceJoiner(session, joiner);
}

void StartMergeUnlessRunning(Session& session, const MergeTickServices& services) {
  if (session.merge.mergeRunning || !services.startMerge) return;
  session.merge.mergeRunning = true;  // before the thread runs, so no second tick starts one
  services.startMerge(session);
}

postproc::MergeWindow WindowOf(Session& session, engine::WorkerHost& host) {
  postproc::MergeWindow window;
  window.showStatus = [&session, &host](const QString& text) {
    host.RunBlocking([&] { session.status.panel1 = text; });
  };
  window.uncheckGroup = [&session, &host](const QString& group) {
    host.RunBlocking([&] {
      if (session.merge.closing) return;  // the close has saved the list for the last time
      for (int row = 0; row < session.list.RowCount(); ++row) {
        const qint32 id = session.list.TaskIdOfRow(row);
        if (session.table.Contains(id) && session.table[id].ClipId.get() == group)
          session.list.SetChecked(row, false);
      }
      SaveListStateNow(session);
    });
  };
  window.log = [&session, &host](const QString& text, int level) {
    host.RunBlocking([&] {
      if (session.mergeNotes.contains(text)) return;
      session.mergeNotes.insert(text);
      session.log.Add(text, level);
    });
  };
  return window;
}

}  // namespace

postproc::MergeSetup MergeSetupOf(const Session& session) {
  postproc::MergeSetup setup;
  setup.albumFolder = session.album.albumFolder;
  setup.plainAlbumFolder = session.album.plainAlbumFolder;
  setup.toolFolder = session.toolFolder;
  setup.localeId = session.localeId;
  setup.flvjoinSalt = session.deploy.flvjoinSalt.toLatin1();
  setup.mp4joinSalt = session.deploy.mp4joinSalt.toLatin1();
  return setup;
}

bool RefreshJoiners(Session& session) {
  for (const char* joiner : kJoiners) ReplaceJoiner(session, joiner);
  return JoinersPresent(session);
}

MergeTickServices ProgramMergeTickServices(engine::WorkerHost& host) {
  MergeTickServices services;
  services.fetchMissingJoiners = [](Session& session) {
    components::FetchMissingJoiners(session.deploy.update, session.toolFolder,
                                   {session.deploy.flvjoinMd5, session.deploy.mp4joinMd5});
  };
  services.startMerge = [&host](Session& session) {
    (new postproc::Tbing(session.table, MergeSetupOf(session), WindowOf(session, host), session.merge))
        ->start();
  };
  return services;
}

void MergeTick(Session& session, const MergeTickServices& services) {
  // A fetch or the warning lets window events run, this timer among them: one tick at a time.
  if (session.mergeTickActive) return;
  session.mergeTickActive = true;
  const std::unique_ptr<Session, void (*)(Session*)> active(
      &session, [](Session* s) { s->mergeTickActive = false; });
  SaveListStateNow(session);
  if (!session.window.TntCheckBox9) return;
  session.merge.deleteSources = session.window.TntCheckBox8;
  CopyJoinersOnce(session);
  if (!JoinersPresent(session) && services.fetchMissingJoiners && MayAskService(session))
    services.fetchMissingJoiners(session);
  if (JoinersPresent(session)) return StartMergeUnlessRunning(session, services);
  session.window.TntCheckBox9 = false;
  session.window.TntCheckBox8 = false;
  session.window.TntCheckBox8Enabled = false;
  session.merge.deleteSources = false;
  if (session.showMergeSwitches) session.showMergeSwitches();
  platform::Dialogs().Ask({"抱歉,Vemlor升级合并组件失败,暂无法自动合并,请重新安装Vemlor完整版",
                           "找不到合并组件", platform::DialogIcon::Warning});
}

}  // namespace app
