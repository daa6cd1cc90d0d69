#pragma once

#include <QDateTime>
#include <functional>

#include "shell/session.h"

namespace app {

// What the plan tick reaches outside the session; tests put stand-ins here.
struct PlanTickServices {
  std::function<QDateTime()> now;
  std::function<void()> showPlanCountdown;       // the plan countdown window, its timer on
  std::function<void()> startShutdownCountdown;  // the shutdown window, its timer on
  std::function<void(const QString& path)> playSound;
  std::function<void()> showFinishedTray;  // the finished picture and the tray tip
  std::function<void()> runMergeCheck;     // one pass of the merge tick, at once
};

// The plan tick (every 10 s): fires an active plan whose minute has passed, saves the list
// memory, plays the all-finished sound once, shows the finished tray picture, and with
// "下载完毕自动关机" on starts the shutdown countdown once nothing checked is left to do.
void PlanTick(Session& session, const PlanTickServices& services);

// The shutdown countdown's start: the check box goes off until merging pauses the countdown.
void StartShutdownCountdown(Session& session, const std::function<void()>& showWindow);

// The shutdown window as its timer drives it.
struct ShutdownWindowView {
  std::function<void(const QString&)> setLabel;  // the second label
  std::function<void()> close;                   // closes the window and stops its timer
  std::function<void()> terminate;               // ends the program
};
// One second of the shutdown window: waits while merging, counts down, and at the end asks the
// system to power off and ends the program whatever it answered (a refusal is logged).
void ShutdownWindowTick(Session& session, const ShutdownWindowView& view);
// "取消关机" and any other way of closing the window.
void ShutdownWindowClosed(Session& session);

// One second of the plan countdown window; at its end the window closes and the action runs.
void PlanWindowTick(Session& session, const std::function<void(const QString&)>& setLabel,
                    const std::function<void()>& close, const std::function<void()>& startAll,
                    const std::function<void()>& pauseAll);

}  // namespace app
