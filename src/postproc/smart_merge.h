#pragma once

#include <QList>
#include <QString>
#include <atomic>
#include <functional>

#include "postproc/merge_setup.h"
#include "tasks/task_table.h"

// The merge tool window's work: its two lists of files and the smart merge of each page, which
// joins every group of rows (same group name and format) into the output folder.
namespace postproc {

struct ToolRow {
  qint32 taskIndex = 0;
  QString title;
  QString source;
  QString group;   // the clip id
  QString format;  // "flv", "mp4", "f4v" or "m4v"
  int image = 0;   // 1 once its group was processed

  QString Key() const { return group + format; }
};

// The existing segment files of the finished tasks, in table order, then by format.
QList<ToolRow> DownloadedRows(const tasks::TaskTable& table, const QString& albumFolder);
// Their converted files in the album's "转换" folder ("flv", then "mp4").
QList<ToolRow> ConvertedRows(const tasks::TaskTable& table, const QString& albumFolder);
// The output folder the window starts with ("合并" or "Merge" in the album folder).
QString ToolOutputFolder(const QString& albumFolder, int localeId);

enum class ToolPage { Downloaded, Converted };

// What a smart merge shows. Every call runs on the window's thread.
struct SmartMergeView {
  std::function<void(const QString&)> setStatus;             // Label2
  std::function<void(int position, int maximum)> setGroups;  // ProgressBar1
  std::function<void(int percent)> setJoiner;                // TntProgressBar1
  std::function<void(int row, int image)> setRowImage;
  std::function<void()> processEvents;                       // keeps the window alive while waiting
  std::function<void(const QString& folder)> openFolder;
  std::function<void(const QString& text, int level)> log;   // a log pane line
};

struct SmartMergeOptions {
  QString outputFolder;  // ends with "/"
  bool ignoreMerged = false;  // "忽略已合并视频"
};

// One smart merge at a time, run on the window's thread.
class SmartMerge {
 public:
  // False, doing nothing, while another one runs.
  bool Run(ToolPage page, QList<ToolRow>& rows, const tasks::TaskTable& table,
           const MergeSetup& setup, const SmartMergeOptions& options, const SmartMergeView& view);
  // "取消": the run stops before its next group (page 1) or stops waiting at once (page 2).
  void Cancel() { cancelled_ = true; }
  // Opening the window starts with no cancel, even while a run goes on.
  void ClearCancel() { cancelled_ = false; }
  bool Running() const { return running_; }

 private:
  bool cancelled_ = false;
  bool running_ = false;
};

}  // namespace postproc
