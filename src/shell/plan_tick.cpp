#include "shell/plan_tick.h"

#include "dispatch/plan_countdowns.h"
#include "dispatch/plan_file.h"
#include "platform/clock.h"
#include "platform/dialog_service.h"
#include "platform/power_off.h"
#include "shell/timer_work.h"
#include "tasks/status_texts.h"

namespace app {
namespace {

struct RowScan {
  bool active = false;        // a checked row waits, downloads or is paused
  bool allFinished = true;    // every row scanned is done
  bool someEnded = false;     // a row scanned stopped or finished
};

RowScan ScanRows(const tasks::TaskListModel& list) {
  RowScan scan;
  for (int row = 0; row < list.RowCount(); ++row) {
    const tasks::TaskRow& r = list.Row(row);
    const QString status = r.cells[tasks::TaskRow::StatusCell].trimmed();
    if (r.checked && (status == tasks::status::kWaiting || status == tasks::status::kDownloading ||
                      status == tasks::status::kPaused)) {
      scan.active = true;
      scan.allFinished = false;
      scan.someEnded = false;
      break;
    }
    if (status != tasks::status::kCompleted && status != tasks::status::kFinished)
      scan.allFinished = false;
    if (status == tasks::status::kStopped || status == tasks::status::kFinished) scan.someEnded = true;
  }
  return scan;
}

void FirePlan(Session& session, const PlanTickServices& services) {
  const std::optional<dispatch::Plan> plan =
      dispatch::ReadPlan(session.album.albumFolder + dispatch::kPlanFileName);
  if (!plan) {
    platform::Inform(dispatch::kPlanFileError, dispatch::kPlanFileErrorTitle);
    return;
  }
  const dispatch::PlanChoice choice = dispatch::ChoiceOf(plan->something);
  bool planned = false;
  const qint64 moment = plan->mytime.trimmed().toLongLong(&planned);
  // A moment that does not read keeps the plan waiting.
  if (choice == dispatch::PlanChoice::None || !planned ||
      dispatch::LocalEpochSeconds(services.now()) <= moment)
    return;
  dispatch::PlanState& state = session.plan;
  state.active = false;
  if (choice == dispatch::PlanChoice::Shutdown) {
    StartShutdownCountdown(session, services.startShutdownCountdown);
    return;
  }
  state.countdown = dispatch::kCountdownSeconds;
  const bool start = choice == dispatch::PlanChoice::AllStart;
  state.actionName = start ? QStringLiteral("全部开始") : QStringLiteral("全部暂停");
  state.actionKey = start ? QStringLiteral("allstart") : QStringLiteral("allpause");
  services.showPlanCountdown();
}

void WatchTheEnd(Session& session, const PlanTickServices& services) {
  const RowScan scan = ScanRows(session.list);
  SaveListStateNow(session);
  if (scan.allFinished && session.DownloadsStarted && !session.plan.soundPlayed &&
      session.window.TntCheckBox7) {
    services.playSound(session.installFolder + "allsuccess.wav");
    session.plan.soundPlayed = true;
  }
  if (scan.someEnded && session.DownloadsStarted && !session.merge.mergeRunning)
    services.showFinishedTray();
  const auto merging = [&session] {
    return session.merge.batchRunning || session.merge.mergeRunning;
  };
  if (!session.window.TntCheckBox1 || scan.active || merging()) return;
  services.runMergeCheck();
  platform::ProcessPendingEvents();
  if (!session.merge.batchRunning)
    StartShutdownCountdown(session, services.startShutdownCountdown);
}

}  // namespace

void StartShutdownCountdown(Session& session, const std::function<void()>& showWindow) {
  session.plan.shutdownCountdown = dispatch::kCountdownSeconds;
  session.window.TntCheckBox1 = false;
  if (session.showShutdownSwitch) session.showShutdownSwitch();
  showWindow();
}

void ShutdownWindowTick(Session& session, const ShutdownWindowView& view) {
  const dispatch::ShutdownStep step = dispatch::ShutdownCountdownTick(
      session.plan, session.merge.mergeRunning, session.merge.batchRunning);
  if (!step.label.isEmpty()) view.setLabel(step.label);
  if (step.shutDown) {
    view.close();
    const QString refusal = platform::SystemPowerOff().Request();
    if (!refusal.isEmpty())
      session.log.Add(QStringLiteral("系统拒绝了关机请求: ") + refusal, 1);
    view.terminate();
    return;
  }
  if (!step.closeAndWait) return;
  view.close();
  session.window.TntCheckBox1 = true;
  if (session.showShutdownSwitch) session.showShutdownSwitch();
}

void ShutdownWindowClosed(Session& session) {
  session.window.TntCheckBox1 = false;
  if (session.showShutdownSwitch) session.showShutdownSwitch();
}

void PlanWindowTick(Session& session, const std::function<void(const QString&)>& setLabel,
                    const std::function<void()>& close, const std::function<void()>& startAll,
                    const std::function<void()>& pauseAll) {
  QString label;
  if (!dispatch::PlanCountdownTick(session.plan, &label)) {
    setLabel(label);
    return;
  }
  close();
  if (session.plan.actionKey == "allstart") startAll();
  if (session.plan.actionKey == "allpause") pauseAll();
}

void PlanTick(Session& session, const PlanTickServices& services) {
  if (session.plan.active) FirePlan(session, services);
  WatchTheEnd(session, services);
}

}  // namespace app
