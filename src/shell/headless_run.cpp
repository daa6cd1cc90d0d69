#include "shell/headless_run.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "platform/process_end.h"
#include "shell/app_worker_host.h"
#include "shell/merge_tick.h"
#include "shell/new_task.h"
#include "shell/reparse.h"
#include "shell/settings_store.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "shell/task_commands.h"
#include "shell/timer_work.h"
#include "tasks/status_texts.h"
#include "tasks/task_list_model.h"

namespace app {
namespace {

class NoSplash : public StartupView {
 public:
  void SetStatusLine(const QString&) override {}
  void SetDetailLine(const QString&) override {}
  void FillProgress() override {}
  void HideSplash() override {}
};

enum class Progress { Running, AllFinished, SomeFailed };

Progress CheckedRowsProgress(const tasks::TaskListModel& list) {
  bool failed = false;
  for (int row = 0; row < list.RowCount(); ++row) {
    if (!list.Row(row).checked) continue;
    const QString status = list.Row(row).cells[tasks::TaskRow::StatusCell];
    if (status == tasks::status::kFailed) failed = true;
    else if (status != tasks::status::kFinished && status != tasks::status::kDeleted) return Progress::Running;
  }
  return failed ? Progress::SomeFailed : Progress::AllFinished;
}

// A first visit without a window: the new task dialog's choices as filled, downloads started.
bool AcceptNewTaskAsFilled(Session& session, TaskCommands& commands) {
  NewTaskChoices choices = FillNewTask(session);
  choices.startNow = true;
  std::fprintf(stderr,
               "新建任务: 保存位置 %s, 使用ID作为文件名前缀 %d, 使用来源作为文件名前缀 %d, "
               "自动合并分段视频 %d, 立即开始下载 %d\n",
               qPrintable(choices.folder), choices.idPrefix, choices.sourcePrefix, choices.autoMerge,
               choices.startNow);
  return AcceptNewTask(session, choices, [&commands] { commands.StartAll(); });
}

// The unattended re-parse. An ordinary album hands over to the restarted copy and never returns; a
// custom album gets fresh addresses, and its checked rows that did not finish start again.
void ReparseAtRunEnd(Session& session, const ReparseServices& services) {
  session.log.Add("好像有部分下载失败了,自动重新解析", 1);
  QList<int> everyRow;
  for (int row = 0; row < session.list.RowCount(); ++row) everyRow << row;
  ReparseCommand(session, everyRow, services, false);
}

}  // namespace

int RunHeadless(Session& session, bool afterReparse) {
  session.headless = true;
  // Every log pane line also goes to standard output.
  QObject::connect(&session.log, &QAbstractItemModel::rowsInserted, &session.log,
                   [&session](const QModelIndex&, int first, int last) {
                     for (int row = first; row <= last; ++row) {
                       const auto& entry = session.log.Entries()[static_cast<size_t>(row)];
                       std::printf("%s\t%s\n", qPrintable(entry.time), qPrintable(entry.message));
                     }
                     std::fflush(stdout);
                   });
  AppWorkerHost host(session);
  ConnectTimerWork(session, host);
  TaskCommands commands(session, {});
  StartupServices services = ProgramStartupServices();
  services.startAll = [&commands](Session&) { commands.StartAll(); };
  NoSplash splash;
  if (RunMainWindowCreation(session, splash, services) != StartupOutcome::Running) return 2;
  if (session.openNewTaskDialog && !AcceptNewTaskAsFilled(session, commands)) return 2;
  if (!session.DownloadsStarted) commands.StartAll();

  ReparseServices reparse =
      ProgramReparseServices(QStringLiteral(" ") + kHeadlessOption, true);
  reparse.pauseAll = [&commands] { commands.PauseAll(); };
  reparse.startRows = [&commands](const QList<int>& rows) { commands.StartSelected(rows); };

  int status = 1;
  QTimer watch;
  bool reparsed = afterReparse;
  bool finalMergePass = false;
  const MergeTickServices mergeServices = ProgramMergeTickServices(host);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const Progress progress = CheckedRowsProgress(session.list);
    if (progress == Progress::Running || session.merge.mergeRunning) return;
    if (progress == Progress::SomeFailed && !reparsed && ReparseWanted(session, reparse)) {
      reparsed = true;
      watch.stop();  // the re-parse waits with events running
      ReparseAtRunEnd(session, reparse);
      watch.start();
      return;
    }
    // One more merge pass once every download has ended, so the run leaves its clips joined.
    if (!finalMergePass) {
      finalMergePass = true;
      MergeTick(session, mergeServices);
      if (session.merge.mergeRunning) return;
    }
    watch.stop();
    status = progress == Progress::AllFinished ? 0 : 1;
    CloseMainWindow(session, {SaveListStateNow, SaveSettings,
                              [&commands](Session&) { commands.PauseAll(); }});
    QCoreApplication::exit(status);
  });
  watch.start(500);
  QCoreApplication::exec();
  // Workers still winding down are not waited for, nor may they outlive the host they report to.
  platform::EndProcessNow(status);
}

}  // namespace app
