/*
 * Tests the dispatcher's start tick (Timer1Timer) and refresh tick (Timer5Timer) against a real
 * task table and list model. The fixture adds one task and one row per status. Start records each
 * task the start callback receives, and Refresh runs a refresh with a given locale, writing the
 * status-bar texts into `status`. Log lines are collected as "icon:message".
 */
#include <gtest/gtest.h>

#include "dispatch/dispatcher.h"
#include "dispatch/format_duration.h"
#include "platform/locale_codepage.h"

using dispatch::Dispatcher;
using tasks::kFlagSet;
using tasks::TaskRow;

namespace {

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { qputenv("LANG", "zh_CN.UTF-8"); }

  // Captions and names are 1-based from the task Id, so the row of task 2 is named "第3段". Every
  // row is checked.
  void Rows(std::initializer_list<const char*> statuses) {
    list.BeginBuild();
    for (const char* status : statuses) {
      tasks::Rmusic& task = table.Append(std::make_unique<tasks::Rmusic>());
      TaskRow row;
      row.caption = QString::number(task.Id + 1);
      row.cells[TaskRow::Name] = QString("第%1段").arg(task.Id + 1);
      row.cells[TaskRow::Source] = "优酷网";
      row.cells[TaskRow::StatusCell] = status;
      row.checked = true;
      list.AppendRow(row);
    }
    list.EndBuild();
  }

  // The callback marks WorkerAttached, as a started worker would, so later ticks see the task as
  // busy. The returned list holds only the tasks started in this call.
  QStringList Start(int parallel) {
    started.clear();
    dispatcher.Timer1Timer(parallel, [this](tasks::Rmusic& task, const QString& label) {
      started << QString::number(task.Id) + " " + label;
      task.WorkerAttached = kFlagSet;
    });
    return started;
  }

  QString Cell(int row, TaskRow::Cell cell) const { return list.Row(row).cells[cell]; }
  // The default locale is 2052. The limit test passes 1033 and gets the English panel text.
  void Refresh(int locale = 2052) { dispatcher.Timer5Timer({locale, "海贼王 - Vemlor", "128"}, status); }

  tasks::TaskTable table;
  tasks::TaskListModel list;
  engine::SharedControls controls;
  QStringList logs;
  Dispatcher dispatcher{list, table, controls,
                        [this](const QString& message, int icon) {
                          logs << QString::number(icon) + ":" + message;
                        }};
  dispatch::StatusTexts status;
  QStringList started;
};

// Two rows are downloading and the limit is 2, so nothing starts. Finishing row 0 frees one slot,
// so only task 2 starts: it gets the label "name-source", the downloading status, icon 0 and one
// log line with icon 0.
TEST_F(DispatcherTest, StartsWaitingRowsUpToTheChosenNumber) {
  Rows({"下载中", "下载中", "等待", "等待"});
  EXPECT_TRUE(Start(2).isEmpty());
  list.SetCell(0, TaskRow::StatusCell, "下载完毕");
  EXPECT_EQ(Start(2), QStringList{"2 第3段-优酷网"});
  EXPECT_EQ(Cell(2, TaskRow::StatusCell), "下载中");
  EXPECT_EQ(list.Row(2).iconIndex, 0);
  EXPECT_EQ(logs, QStringList{"0:开始下载: 第3段-优酷网"});
  EXPECT_TRUE(Start(2).isEmpty());
}

// Rows 0 to 4 may not start: unchecked, completed, stopping, worker still attached and paused.
// Only row 5 starts, and starting it clears its ExternalStop flag.
TEST_F(DispatcherTest, RowsThatMayNotStart) {
  Rows({"等待", "等待", "等待", "等待", "暂停", "等待"});
  list.SetChecked(0, false);
  table[1].Status.set("完成");
  table[2].Stopping = kFlagSet;
  table[3].WorkerAttached = kFlagSet;  // a worker still winding down
  table[5].ExternalStop = kFlagSet;
  EXPECT_EQ(Start(5), QStringList{"5 第6段-优酷网"});
  EXPECT_EQ(table[5].ExternalStop, tasks::kFlagClear);
  EXPECT_EQ(Cell(4, TaskRow::StatusCell), "暂停");
}

TEST_F(DispatcherTest, RefreshShowsProgressSpeedAndCompletion) {
  Rows({"下载中", "等待", "暂停", "停止"});
  tasks::Rmusic& task = table[0];
  task.TotalSize = 1000000;
  task.Done = 0;
  Refresh();
  // 1000000 / 1024 = 976.5625, shown with two decimals.
  EXPECT_EQ(Cell(0, TaskRow::Size), "976.56 KB");
  EXPECT_EQ(Cell(0, TaskRow::Percent), "");  // 0% leaves the cell alone
  EXPECT_EQ(Cell(0, TaskRow::Speed), "0.00K/s");
  // The icons follow the status: downloading 3, waiting 5, paused 4, stopped 0.
  EXPECT_EQ(list.Row(0).iconIndex, 3);
  EXPECT_EQ(list.Row(1).iconIndex, 5);
  EXPECT_EQ(list.Row(2).iconIndex, 4);
  EXPECT_EQ(list.Row(3).iconIndex, 0);
  EXPECT_TRUE(status.panel2.isEmpty());
  EXPECT_EQ(status.trayTip, "海贼王 - Vemlor");

  // 20,000 bytes a tick: the speed rises as the window of ten samples fills.
  QStringList speeds;
  // Each tick adds 20000 bytes. After eleven ticks, ten samples of 20000 give 200000 / 10 * 2 =
  // 40000 B/s, which is 39.06 KB. The done count is 220000, so 22% of 1000000, and 220000 / 1024 =
  // 214.84 KB.
  for (int tick = 1; tick <= 11; ++tick) {
    task.Done = tick * 20000;
    Refresh();
    speeds << Cell(0, TaskRow::Speed);
  }
  EXPECT_EQ(speeds.first(), "3.91 KB/s");  // samples 0 and 20000: 20000 / 10 * 2
  EXPECT_EQ(speeds.last(), "39.06 KB/s");  // ten samples of 20000
  EXPECT_EQ(Cell(0, TaskRow::Percent), "22%");
  EXPECT_EQ(Cell(0, TaskRow::DoneCell), "214.84 KB");
  EXPECT_EQ(controls.TotalSpeed, 40000);
  EXPECT_EQ(status.panel2, "瞬间速度: 39.06 KB/s   |");
  EXPECT_TRUE(status.panel0.startsWith("预计总剩余时间:  "));
  EXPECT_FALSE(Cell(0, TaskRow::Remaining).isEmpty());

  // Completion renames the status, fills Percent and DoneCell, clears the remaining time and the
  // samples, sets icon 1 and logs once with icon 2.
  task.Status.set("完成");
  Refresh();
  EXPECT_EQ(Cell(0, TaskRow::StatusCell), "下载完毕");
  EXPECT_EQ(Cell(0, TaskRow::Percent), "100%");
  EXPECT_EQ(Cell(0, TaskRow::DoneCell), Cell(0, TaskRow::Size));
  EXPECT_EQ(Cell(0, TaskRow::Remaining), "");
  EXPECT_EQ(list.Row(0).iconIndex, 1);
  EXPECT_EQ(task.Status.get(), "下载完毕");
  EXPECT_TRUE(task.SpeedSamples.isEmpty());
  EXPECT_EQ(logs.last(), "2:下载成功: 第1段-优酷网");
  Refresh();
  EXPECT_EQ(logs.size(), 1);  // reported once
  // Nothing downloads any more: the status bar keeps no speed of before.
  EXPECT_TRUE(status.panel2.isEmpty()) << status.panel2.toStdString();
  EXPECT_TRUE(status.panel0.isEmpty()) << status.panel0.toStdString();
}

// A failed row (icon 2) and a paused row lose their remaining time, while the paused row keeps its
// speed text.
TEST_F(DispatcherTest, FailedAndPausedRowsLoseTheirRemainingTime) {
  Rows({"下载中", "暂停"});
  list.SetCell(0, TaskRow::Remaining, "5秒 ");
  list.SetCell(1, TaskRow::Remaining, "9秒 ");
  list.SetCell(1, TaskRow::Speed, "1.00 KB/s");
  table[0].Status.set("失败");
  Refresh();
  EXPECT_EQ(Cell(0, TaskRow::StatusCell), "失败");
  EXPECT_EQ(list.Row(0).iconIndex, 2);
  EXPECT_EQ(Cell(0, TaskRow::Remaining), "");
  EXPECT_EQ(Cell(1, TaskRow::Remaining), "");
  EXPECT_EQ(Cell(1, TaskRow::Speed), "1.00 KB/s");  // keeps its last text
}

// Nine stored samples and the new 100000 - 0 = 100000 make ten samples of 100000, so 1000000 / 10
// * 2 = 200000 B/s. That is 195.31 KB, shown after the limit of 128000 bytes written as 128K.
TEST_F(DispatcherTest, TheLimitTextShowsWithTheMeasuredSpeed) {
  controls.SpeedLimit = 128000;
  Rows({"下载中"});
  table[0].SpeedSamples = QStringList(9, "100000");
  table[0].LastDone = 0;
  table[0].Done = 100000;
  Refresh(1033);
  EXPECT_EQ(controls.TotalSpeed, 200000);
  EXPECT_EQ(status.panel2, "limit Speed:128K/S   Speed: 195.31 KB/s   |");
}

// 3725 s is 1 h 2 min 5 s. Once hours are shown a zero minute part stays (3605), and 0 still shows
// its seconds part.
TEST(FormatDurationTest, PartsAndBlanks) {
  const std::pair<qint32, const char*> cases[] = {
      {3725, "1时 2分 5秒 "}, {65, "1分 5秒 "}, {3605, "1时 0分 5秒 "}, {0, "0秒 "}, {59, "59秒 "}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(dispatch::FormatDuration(seconds), text);
}

}  // namespace
