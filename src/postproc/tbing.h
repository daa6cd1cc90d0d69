#pragma once

#include <QThread>

#include "postproc/merge_setup.h"
#include "tasks/task_table.h"

namespace postproc {

// One merge pass over every group of the album: each group whose tasks are all finished is
// joined (a first attempt, then a second with safe names), and its sources go when asked. It
// deletes itself when the pass ends. Only one runs at a time: the caller sets `mergeRunning`
// before starting it, and the pass clears it at its end.
class Tbing : public QThread {
  Q_OBJECT
 public:
  Tbing(const tasks::TaskTable& table, MergeSetup setup, MergeWindow window, MergeFlags& flags);

  // The pass itself, on the calling thread (the thread's run, and tests).
  void MergeAll();

 protected:
  void run() override { MergeAll(); }

 private:
  void DeleteSources(const QString& group, const Group& tasks);

  const tasks::TaskTable& table_;
  const MergeSetup setup_;
  const MergeWindow window_;
  MergeFlags& flags_;
};

}  // namespace postproc
