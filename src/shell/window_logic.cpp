/*
 * Applies the main window's control actions to the task list, the window state and the session. It
 * shows messages through the dialog service for the switches whose effect comes only after a
 * restart.
 */
#include "shell/window_logic.h"

#include "platform/dialog_service.h"
#include "shell/settings_store.h"
#include "shell/speed_limit.h"

namespace app {

void CheckAllRows(tasks::TaskListModel& list) {
  for (int row = 0; row < list.RowCount(); ++row) list.SetChecked(row, true);
}

void InvertChecks(tasks::TaskListModel& list) {
  // Each row flips from its own current mark.
  for (int row = 0; row < list.RowCount(); ++row) list.SetChecked(row, !list.Row(row).checked);
}

void SetChecks(tasks::TaskListModel& list, const QList<int>& rows, bool checked) {
  for (int row : rows) list.SetChecked(row, checked);
}

void MergeSwitchChanged(MainWindowState& window, bool on) {
  window.TntCheckBox9 = on;
  window.TntCheckBox8Enabled = on;
  // Turning merging on only enables the delete switch; turning it off also clears it.
  if (!on) window.TntCheckBox8 = false;
}

QString ToggleLogPane(MainWindowState& window) {
  window.logPaneVisible = !window.logPaneVisible;
  // The caption names the opposite of the new state: a visible pane offers to hide it.
  return window.logPaneVisible ? "隐藏日志栏" : "显示日志栏";
}

QString ToggleOptionsPanel(MainWindowState& window) {
  window.optionsVisible = !window.optionsVisible;
  return window.optionsVisible ? "隐藏更多设置" : "显示更多设置";
}

void AeroSwitchReleased(MainWindowState& window, bool checked) {
  window.TntCheckBox11 = checked;
  // Every system here counts as a current one, so the switch is never refused.
  platform::Inform(checked ? "Aero特效已开启,下次启动Vemlor时生效" : "Aero特效已关闭,下次启动Vemlor时生效");
}

void GroupingSwitchClicked(const Session& session, bool checked) {
  // The start tick runs once start-up has finished.
  if (!session.timers.Timer1.isActive() || checked == session.album.grouping) return;
  platform::Inform(checked ? "分组显示任务功能已开启,重启Vemlor生效" : "分组显示任务功能已关闭,重启Vemlor生效");
}

void FlvRepairSwitchClicked(bool checked, bool windowVisible) {
  if (checked && windowVisible)
    platform::Inform("注意:开启FLV修复功能会大大降低合并速度,如非必要建议关闭本功能");
}

void SpeedLimitSelected(Session& session, int index) {
  const QStringList& entries = SpeedLimitEntries();
  session.window.TntComboBox1 = index;
  // An index outside the list, or an entry whose limit comes out negative, leaves SpeedLimit at -1
  // and shows the first entry.
  session.controls.SpeedLimit = index >= 0 && index < entries.size() ? SpeedLimitForText(entries[index]) : -1;
  if (session.controls.SpeedLimit < 0) session.window.TntComboBox1 = 0;
}

bool TakeTrayHint(Session& session) {
  // The pending flag is cleared and the shown state written before returning true, so every later
  // call returns false.
  if (!session.trayHintPending) return false;
  session.trayHintPending = false;
  WriteTrayHintShown(session);
  return true;
}

}  // namespace app
