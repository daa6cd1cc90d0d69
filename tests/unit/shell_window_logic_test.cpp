/*
 * Tests the window logic helpers that act on the task list's check marks, the main window's switch
 * pairs and panel toggles, next-start notices, the tray hint and the speed limit choice. Rows()
 * rebuilds the list between BeginBuild and EndBuild with captions numbered from 1, and Checks()
 * reads the marks back in row order.
 */
#include "shell/settings_store.h"
#include "shell/window_logic.h"
#include "support/shell_fixture.h"

using namespace app;

namespace {

class WindowLogicTest : public ShellTest {
 protected:
  void Rows(std::initializer_list<bool> checks) {
    session.list.BeginBuild();
    int id = 0;
    for (bool checked : checks) {
      tasks::TaskRow row;
      row.caption = QString::number(++id);
      row.checked = checked;
      session.list.AppendRow(row);
    }
    session.list.EndBuild();
  }
  QList<bool> Checks() const {
    QList<bool> checks;
    for (int row = 0; row < session.list.RowCount(); ++row) checks << session.list.Row(row).checked;
    return checks;
  }
};

TEST_F(WindowLogicTest, CheckTools) {
  Rows({true, false, true, false});
  InvertChecks(session.list);
  EXPECT_EQ(Checks(), (QList<bool>{false, true, false, true}));
  SetChecks(session.list, {}, true);  // "选中" without a selection changes nothing
  EXPECT_EQ(Checks(), (QList<bool>{false, true, false, true}));
  SetChecks(session.list, {0, 1}, true);
  // SetChecks changes only the listed rows: row 2 keeps the mark it had, and row 3 is cleared.
  SetChecks(session.list, {3}, false);
  EXPECT_EQ(Checks(), (QList<bool>{true, true, false, false}));
  CheckAllRows(session.list);
  EXPECT_EQ(Checks(), (QList<bool>{true, true, true, true}));
}

TEST_F(WindowLogicTest, SwitchPairsAndPanels) {
  MainWindowState& w = session.window;
  w.TntCheckBox8 = true;
  // Turning merging off clears the delete-after box and disables it.
  MergeSwitchChanged(w, false);
  EXPECT_FALSE(w.TntCheckBox8 || w.TntCheckBox8Enabled);
  MergeSwitchChanged(w, true);  // only enabled again, not checked
  EXPECT_TRUE(w.TntCheckBox8Enabled);
  EXPECT_FALSE(w.TntCheckBox8);

  // Each toggle returns the label for the next click, which names the opposite action.
  EXPECT_EQ(ToggleLogPane(w), "隐藏日志栏");
  EXPECT_TRUE(w.logPaneVisible);
  EXPECT_EQ(ToggleLogPane(w), "显示日志栏");
  EXPECT_FALSE(w.logPaneVisible);
  EXPECT_EQ(ToggleOptionsPanel(w), "隐藏更多设置");
  EXPECT_EQ(ToggleOptionsPanel(w), "显示更多设置");
}

// Only three of these calls give a notice: grouping turned off after start-up, one of the three
// FLV repair calls, and Aero switched off.
TEST_F(WindowLogicTest, NextStartMessages) {
  session.album.grouping = true;
  GroupingSwitchClicked(session, false);  // during start-up: nothing
  // A running Timer1 marks start-up as over, after which a grouping change that alters what is
  // shown gives a notice.
  session.timers.Timer1.start();
  GroupingSwitchClicked(session, true);   // no change to what is shown: nothing
  GroupingSwitchClicked(session, false);
  FlvRepairSwitchClicked(true, false);
  FlvRepairSwitchClicked(true, true);
  FlvRepairSwitchClicked(false, true);
  AeroSwitchReleased(session.window, false);
  QStringList texts;
  for (const auto& asked : dialogs.Asked()) texts << asked.text;
  EXPECT_EQ(texts, (QStringList{"分组显示任务功能已关闭,重启Vemlor生效",
                                "注意:开启FLV修复功能会大大降低合并速度,如非必要建议关闭本功能",
                                "Aero特效已关闭,下次启动Vemlor时生效"}));
  // Releasing the Aero switch with false also clears the Aero box.
  EXPECT_FALSE(session.window.TntCheckBox11);
}

TEST_F(WindowLogicTest, TheTrayHintComesOncePerInstallation) {
  // The first take returns true and clears the pending state. A later session reading the same
  // tool folder finds the hint already shown, so taking it also persists that fact.
  EXPECT_TRUE(TakeTrayHint(session));
  EXPECT_FALSE(TakeTrayHint(session));
  Session next;
  next.toolFolder = session.toolFolder;
  LoadTrayHintSetting(next);
  EXPECT_FALSE(TakeTrayHint(next));
}

TEST_F(WindowLogicTest, SpeedLimitSelection) {
  // Index 14 is the "128" entry, which gives 128000 bytes per second. Index 0 means no limit.
  SpeedLimitSelected(session, 14);  // "128"
  EXPECT_EQ(session.controls.SpeedLimit, 128000);
  SpeedLimitSelected(session, 0);
  EXPECT_EQ(session.controls.SpeedLimit, -1);
}

}  // namespace
