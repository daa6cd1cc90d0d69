/*
 * Advances the plan countdown and the shutdown countdown by one second per call, each counting
 * down from kCountdownSeconds in the shared PlanState. The plan tick deactivates the plan and
 * resets its count once time is up. The shutdown tick holds at full while a merge runs and resets
 * whenever a merge batch is running.
 */
#include "dispatch/plan_countdowns.h"

namespace dispatch {

bool PlanCountdownTick(PlanState& state, QString* label) {
  // The label is left untouched on the expiring tick; from 30, the next 30 ticks show 29 down to 0
  // and the 31st returns true.
  if (state.countdown <= 0) {
    state.countdown = kCountdownSeconds;
    state.active = false;
    return true;
  }
  --state.countdown;
  *label = QStringLiteral("系统将在") + QString::number(state.countdown) + QStringLiteral("秒内执行 \"") +
           state.actionName + QStringLiteral("\" 操作");
  return false;
}

ShutdownStep ShutdownCountdownTick(PlanState& state, bool mergeRunning, bool batchRunning) {
  ShutdownStep step;
  if (mergeRunning) {
    step.label = QStringLiteral("正在等待合并完成......");
    state.shutdownCountdown = kCountdownSeconds;
    return step;
  }
  if (state.shutdownCountdown <= 0) {
    step.shutDown = true;
  } else {
    --state.shutdownCountdown;
    step.label = QStringLiteral("系统将在") + QString::number(state.shutdownCountdown) +
                 QStringLiteral("秒后自动关机");
  }
  // Merging that began meanwhile comes first; the tick starts the countdown again after it.
  if (batchRunning && !step.shutDown) {
    step.closeAndWait = true;
    state.shutdownCountdown = kCountdownSeconds;
  }
  return step;
}

}  // namespace dispatch
