#pragma once

#include <QString>
#include <functional>

#include "engine/run/shared_controls.h"
#include "tasks/task_list_model.h"
#include "tasks/task_table.h"

namespace dispatch {

// Adds a log pane row: message and icon index.
using LogLine = std::function<void(const QString& message, int iconIndex)>;
// Creates and starts the worker of a task, with its log label.
using StartWorker = std::function<void(tasks::Rmusic& task, const QString& label)>;

// What the refresh tick shows besides the rows.
struct StatusTexts {
  QString panel0;
  QString panel1;  // what the merge is doing
  QString panel2;
  QString trayTip;
};

// The values the refresh tick reads besides the rows.
struct RefreshContext {
  int localeId = 0;
  QString caption;         // the main window's
  QString speedLimitText;  // the speed-limit list's text
};

class Dispatcher {
 public:
  Dispatcher(tasks::TaskListModel& list, tasks::TaskTable& table,
             engine::SharedControls& controls, LogLine log);

  // Starts workers for checked waiting rows while fewer than `parallel` rows download.
  void Timer1Timer(int parallel, const StartWorker& startWorker);
  // Turns the workers' counters into the rows' cells and the status texts.
  void Timer5Timer(const RefreshContext& context, StatusTexts& status);

  qint32 EtaTick() const { return etaTick_; }

 private:
  struct Totals {
    qint64 sizes = 0;
    qint64 done = 0;
    qint64 speed = 0;
    int downloading = 0;
    int waiting = 0;
  };
  void RefreshRow(int row, Totals& totals);
  qint64 SampleSpeed(tasks::Rmusic& task);
  void ShowTotals(const Totals& totals, const RefreshContext& context, StatusTexts& status);

  tasks::TaskListModel& list_;
  tasks::TaskTable& table_;
  engine::SharedControls& controls_;
  LogLine log_;
  qint32 etaTick_ = 0;
};

}  // namespace dispatch
