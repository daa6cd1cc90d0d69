#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>

#include "tasks/rmusic.h"

namespace postproc {

// What a merge pass works with, fixed when the pass starts.
struct MergeSetup {
  QString albumFolder;       // ends with "/"
  QString plainAlbumFolder;  // the same folder where its name is not encoded; may be empty
  QString toolFolder;        // ends with "/"
  int localeId = 0;
  QByteArray flvjoinSalt;
  QByteArray mp4joinSalt;
  // A joiner's time limit before what its inputs add (a millisecond per KiB): one that hangs
  // must not hold the merge for ever.
  qint64 joinerLimitMs = 120000;
};

// What a merge asks of the window. Each call runs on the window's thread while the merge waits.
struct MergeWindow {
  std::function<void(const QString& text)> showStatus;  // the status bar's middle panel
  // Unchecks the rows of the group's tasks and saves the list state.
  std::function<void(const QString& group)> uncheckGroup;
  std::function<void(const QString& text, int level)> log;  // a log pane line
};

// Shared between the window and a merge running on its own thread.
struct MergeFlags {
  std::atomic<bool> mergeRunning{false};  // read by the close question and the plans
  std::atomic<bool> batchRunning{false};
  std::atomic<bool> deleteSources{false};  // "自动合并后删除原文件", as it is now
  std::atomic<bool> closing{false};        // the window closes: the pass stops between groups
};

// The tasks of one group (one clip), in table order.
using Group = QList<const tasks::Rmusic*>;

}  // namespace postproc
