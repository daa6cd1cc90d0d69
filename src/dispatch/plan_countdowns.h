#pragma once

#include <QString>

// The plan's process-wide state and the two 30-second countdowns: the one before a planned start
// or pause of everything, and the one before the computer is shut down.
namespace dispatch {

inline constexpr int kCountdownSeconds = 30;

struct PlanState {
  bool active = false;  // checked only in the run in which the plan window set it
  int countdown = kCountdownSeconds;
  QString actionName;  // "全部开始" or "全部暂停"
  QString actionKey;   // "allstart" or "allpause"
  int shutdownCountdown = kCountdownSeconds;
  bool soundPlayed = false;  // the all-finished sound, once a run
};

// One second of the plan countdown: true when its time is up (the window closes and the action
// runs); otherwise `label` gets the text to show.
bool PlanCountdownTick(PlanState& state, QString* label);

struct ShutdownStep {
  QString label;            // the second label; empty: leave it
  bool shutDown = false;    // close the window and shut the computer down
  bool closeAndWait = false;  // a merge batch runs: close, check "下载完毕自动关机" again
};
// One second of the shutdown countdown.
ShutdownStep ShutdownCountdownTick(PlanState& state, bool mergeRunning, bool batchRunning);

}  // namespace dispatch
