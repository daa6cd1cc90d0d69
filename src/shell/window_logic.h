#pragma once

#include <QList>
#include <QString>

#include "shell/session.h"

// What the main window's controls do to the session's state, without the widgets.
namespace app {

// "全选", "反选", "选中", "取消".
void CheckAllRows(tasks::TaskListModel& list);
void InvertChecks(tasks::TaskListModel& list);
void SetChecks(tasks::TaskListModel& list, const QList<int>& rows, bool checked);

// "自动合并分段视频" clicked: the delete switch follows it.
void MergeSwitchChanged(MainWindowState& window, bool on);
// "显示日志栏" / "隐藏日志栏"; returns the strip's new caption.
QString ToggleLogPane(MainWindowState& window);
// "显示更多设置" / "隐藏更多设置"; returns the button's new caption.
QString ToggleOptionsPanel(MainWindowState& window);

// The messages of the switches whose effect comes with the next start.
void AeroSwitchReleased(MainWindowState& window, bool checked);
void GroupingSwitchClicked(const Session& session, bool checked);
void FlvRepairSwitchClicked(bool checked, bool windowVisible);

// A new entry of the speed-limit list.
void SpeedLimitSelected(Session& session, int index);

// The window went to the tray: the balloon is due once per installation.
bool TakeTrayHint(Session& session);

}  // namespace app
