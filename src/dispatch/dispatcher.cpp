/*
 * Drives the download list from two timers. Timer1Timer starts workers for checked waiting rows
 * until the rows it has counted as downloading reach the parallel count or five. Timer5Timer
 * refreshes the size, progress, speed and remaining-time cells of every row whose caption names a
 * task in the table, and sums them into Totals. It then stores the total speed in the shared
 * controls and writes the status-bar and tray texts. etaTick_ is shared by both refresh steps, so
 * remaining times appear only on every eighth refresh with a positive total speed.
 */
#include "dispatch/dispatcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dispatch/format_duration.h"
#include "platform/locale_codepage.h"
#include "tasks/format.h"
#include "tasks/status_texts.h"

namespace dispatch {
namespace {

using tasks::FormatSize;
using tasks::kFlagClear;
using tasks::TaskRow;
using namespace tasks::status;

// At most this many rows are counted or started as downloading in one pass.
constexpr int kMostWorkers = 5;

// Sizes come from servers and files: their totals stop at the largest value instead of wrapping.
qint64 SaturatingAdd(qint64 a, qint64 b) {
  qint64 sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // On overflow the sign of b picks the bound, so max plus 1 stays max.
  return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// Whole seconds of `bytes` at `speed`, held within what a duration text can show.
qint32 SecondsAt(double bytes, double speed) {
  const double seconds = std::round(bytes / speed);
  // A positive byte count over a zero speed gives infinity, which the clamp turns into the largest
  // count.
  return static_cast<qint32>(std::clamp(seconds, 0.0, double{std::numeric_limits<qint32>::max()}));
}

bool ValidId(const tasks::TaskListModel& list, const tasks::TaskTable& table, int row) {
  bool ok = false;
  const int id = list.Row(row).caption.toInt(&ok);
  // Captions hold one-based task numbers: caption "3" refers to table entry 2, and a caption that
  // is not a number skips the row.
  return ok && table.Contains(id - 1);
}

}  // namespace

Dispatcher::Dispatcher(tasks::TaskListModel& list, tasks::TaskTable& table,
                       engine::SharedControls& controls, LogLine log)
    : list_(list), table_(table), controls_(controls), log_(std::move(log)) {}

void Dispatcher::Timer1Timer(int parallel, const StartWorker& startWorker) {
  const auto status = [this](int row) { return list_.Row(row).cells[TaskRow::StatusCell].trimmed(); };
  int running = 0;
  for (int row = 0; row < list_.RowCount(); ++row) running += status(row) == kDownloading;
  // When more rows are already downloading than allowed, nothing starts this tick.
  if (parallel < running || running > kMostWorkers) return;

  int taken = 0;
  for (int row = 0; row < list_.RowCount() && taken < parallel; ++row) {
    if (!ValidId(list_, table_, row)) continue;
    if (status(row) == kDownloading) {
      if (++taken == list_.RowCount()) return;
      continue;
    }
    tasks::Rmusic& task = table_[list_.TaskIdOfRow(row)];
    if (taken >= kMostWorkers || status(row) != kWaiting || !list_.Row(row).checked ||
        task.Stopping != kFlagClear || task.Status.get() == kCompleted ||
        task.WorkerAttached != kFlagClear)
      continue;
    const QString name = list_.Row(row).cells[TaskRow::Name];
    const QString source = list_.Row(row).cells[TaskRow::Source];
    // The external-stop flag is cleared before the worker starts, so the new worker does not see a
    // stop from an earlier run.
    task.ExternalStop = kFlagClear;
    startWorker(task, platform::Through936(name) + "-" + platform::Through936(source));
    // Marked downloading at once, so the next tick counts this row as running.
    list_.SetCell(row, TaskRow::StatusCell, kDownloading);
    list_.SetIconIndex(row, 0);
    log_("开始下载: " + name + "-" + source, 0);
    ++taken;
  }
}

qint64 Dispatcher::SampleSpeed(tasks::Rmusic& task) {
  const qint64 done = task.Done;
  // The window holds ten samples, so an eleventh drops the oldest. An empty window sets LastDone
  // to done, which makes the first sample 0.
  if (task.SpeedSamples.size() > 9) {
    task.SpeedSamples.removeFirst();
  } else if (task.SpeedSamples.isEmpty()) {
    task.LastDone = done;
  }
  task.SpeedSamples << QString::number(done - task.LastDone);
  task.LastDone = done;
  // Summed in 64 bits: ten samples of a fast download overflow 32.
  qint64 sum = 0;
  for (const QString& sample : task.SpeedSamples) {
    bool ok = false;
    const qint32 value = sample.toInt(&ok);
    if (ok) sum += value;
  }
  // Always divided by ten, so the value ramps up over the first ten samples; ten samples summing
  // to 5000 give 1000.
  return sum / 10 * 2;
}

void Dispatcher::RefreshRow(int row, Totals& totals) {
  tasks::Rmusic& task = table_[list_.TaskIdOfRow(row)];
  const QString status = list_.Row(row).cells[TaskRow::StatusCell];
  const auto clearRemaining = [&] {
    if (!list_.Row(row).cells[TaskRow::Remaining].trimmed().isEmpty())
      list_.SetCell(row, TaskRow::Remaining, {});
  };
  if (status == kWaiting) {
    ++totals.waiting;
    // Waiting rows show no remaining time and are counted for the total estimate.
    list_.SetCell(row, TaskRow::Remaining, {});
  }
  if (status == kDownloading) {
    const qint64 total = task.TotalSize;
    const qint64 done = task.Done;
    totals.sizes = SaturatingAdd(totals.sizes, total);
    totals.done = SaturatingAdd(totals.done, done);
    ++totals.downloading;
    list_.SetCell(row, TaskRow::Size, FormatSize(total));
    if (done > 0) list_.SetCell(row, TaskRow::DoneCell, FormatSize(done));
    if (total > 0) {
      // Truncated: 512 of 2048 gives 25, and a result of 0 leaves the cell as it was.
      const auto percent = static_cast<qint64>(static_cast<double>(done) / total * 100);
      if (percent != 0) list_.SetCell(row, TaskRow::Percent, QString::number(percent) + "%");
    }
    const qint64 speed = SampleSpeed(task);
    totals.speed = SaturatingAdd(totals.speed, speed);
    if (speed <= 0) {
      list_.SetCell(row, TaskRow::Speed, "0.00K/s");
    } else {
      list_.SetCell(row, TaskRow::Speed, FormatSize(speed) + "/s");
      // Written only on the refresh where etaTick_ has reached 7, before ShowTotals resets it.
      if (etaTick_ > 6)
        list_.SetCell(row, TaskRow::Remaining,
                      FormatDuration(SecondsAt(static_cast<double>(total) - static_cast<double>(done),
                                               static_cast<double>(speed))));
    }
    list_.SetIconIndex(row, 3);
  }
  const QString taskStatus = task.Status.get();
  // The task's own failed status overrides whatever the row showed.
  if (taskStatus == kFailed) {
    list_.SetCell(row, TaskRow::StatusCell, kFailed);
    list_.SetIconIndex(row, 2);
    clearRemaining();
  }
  // Read again, since the failed branch above may have just changed it.
  const QString shown = list_.Row(row).cells[TaskRow::StatusCell];
  if (shown == kStopped || shown == kPaused || shown == kWaiting) {
    list_.SetIconIndex(row, shown == kStopped ? 0 : shown == kPaused ? 4 : 5);
    clearRemaining();
  }
  if (taskStatus == kCompleted && shown != kFinished) {
    list_.SetCell(row, TaskRow::StatusCell, kFinished);
    list_.SetCell(row, TaskRow::Percent, "100%");
    clearRemaining();
    // Sizes of 100 bytes or less keep the earlier size text, and the done cell copies whichever
    // size is shown.
    if (task.TotalSize > 100) list_.SetCell(row, TaskRow::Size, FormatSize(task.TotalSize));
    list_.SetCell(row, TaskRow::DoneCell, list_.Row(row).cells[TaskRow::Size]);
    list_.SetIconIndex(row, 1);
    // Switching the task to finished makes this branch run once per completion.
    task.Status.set(kFinished);
    log_("下载成功: " + list_.Row(row).cells[TaskRow::Name] + "-" +
             list_.Row(row).cells[TaskRow::Source],
         2);
    task.SpeedSamples.clear();
  }
}

void Dispatcher::ShowTotals(const Totals& totals, const RefreshContext& context,
                            StatusTexts& status) {
  const bool english = platform::IsEnglishLocale(context.localeId);
  // With nothing moving, the panels are cleared, the tray tip is reset and etaTick_ stays as it
  // is.
  if (totals.speed <= 0) {
    status.panel0.clear();
    status.panel2.clear();
    status.trayTip = english ? "Vemlor tesra v0.4.8.10 release" : context.caption;
    return;
  }
  const QString speed = FormatSize(totals.speed) + "/s";
  if (etaTick_ < 7) {
    ++etaTick_;
  } else {
    // Waiting tasks are taken at the mean size of the downloading ones: two downloads totalling
    // 300 MB with 100 MB done and three waiting give 450 + 300 - 100 = 650 MB left. max(1, ...)
    // keeps the division off zero.
    const double average =
        std::round(static_cast<double>(totals.sizes) / std::max(1, totals.downloading));
    const double remaining = average * totals.waiting + static_cast<double>(totals.sizes) -
                             static_cast<double>(totals.done);
    const QString duration =
        FormatDuration(SecondsAt(remaining, static_cast<double>(totals.speed)));
    status.panel0 = "预计总剩余时间:  " + duration;
    status.trayTip = english ? "Speed: " + speed + "\rTotal Time Remaining:  " + duration
                             : "瞬间速度: " + speed + "\r预计总剩余时间:  " + duration;
    status.trayTip += "\r" + context.caption;
    etaTick_ = 0;
  }
  if (controls_.SpeedLimit > 0) {
    status.panel2 = (english ? "limit Speed:" : "当前限速:") + context.speedLimitText +
                    (english ? "K/S   Speed: " : "K/S   瞬间速度: ") + speed + "   |";
  } else {
    status.panel2 = (english ? "Speed: " : "瞬间速度: ") + speed + "   |";
  }
}

void Dispatcher::Timer5Timer(const RefreshContext& context, StatusTexts& status) {
  Totals totals;
  for (int row = 0; row < list_.RowCount(); ++row)
    if (ValidId(list_, table_, row)) RefreshRow(row, totals);
  // The summed speed is stored in the shared controls before the texts are built.
  controls_.TotalSpeed = totals.speed;
  ShowTotals(totals, context, status);
}

}  // namespace dispatch
