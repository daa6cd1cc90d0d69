#pragma once

#include <QString>
#include <QStringList>

#include "app/log_pane_model.h"
#include "app/main_timers.h"
#include "platform/deploy_config.h"
#include "service/site_settings.h"
#include "tasks/album_values.h"
#include "tasks/build_task_list.h"
#include "tasks/task_list_model.h"
#include "tasks/task_table.h"

namespace app {

// Options and texts the main window shows; the window binds its controls to these fields.
struct MainWindowState {
  QString caption;
  QString trayTip;
  QString applicationTitle;
  QString TntEdit1;          // download folder
  int SpinEdit1 = 5;         // parallel downloads
  int SpinEdit2 = 2;         // cache, MB
  bool TntCheckBox4 = false;   // "退出时提示"
  bool TntCheckBox9 = true;    // "自动合并分段视频"
  bool TntCheckBox8 = false;   // "自动合并后删除原文件"
  bool TntCheckBox12 = false;  // "自动删除临时文件"
  bool TntCheckBox13 = true;   // "分组显示任务"
  int width = 1024;
  int height = 600;
  int listWidth = 0;
  bool logPaneVisible = false;
  bool visible = true;
};

// The splash window as start-up drives it.
class StartupView {
 public:
  virtual ~StartupView() = default;
  virtual void SetStatusLine(const QString& text) = 0;  // TntLabel2
  virtual void SetDetailLine(const QString& text) = 0;  // TntLabel1
  virtual void FillProgress() = 0;
  virtual void HideSplash() = 0;
};

// Everything one run of the program holds: the album, its tasks and list, the window's state and
// the process-wide flags.
struct Session {
  tasks::TaskTable table;
  tasks::AlbumValues album;
  tasks::TaskListModel list;
  LogPaneModel log;
  MainWindowState window;
  MainTimers timers;
  platform::DeployConfig deploy;

  int localeId = 0;
  QString toolFolder;
  QString installFolder;
  int groupCounter = tasks::kFirstGroupCounter;

  bool DownloadsStarted = false;
  bool proxySetupMode = false;
  bool trayHintPending = true;
  bool allDone = true;        // cleared at close when an unfinished row is found
  bool mergeRunning = false;  // the merge thread runs
  bool openNewTaskDialog = false;
  service::SiteSettings site;  // of the album's source; empty until fetched
  QString programPath;         // the running program file
  QStringList arguments;       // its command-line arguments

  qint64 speedLimit = -1;
  int throttleDelay = 100;
  int refreshCounter = 0;
  int bufferSetting = 0;  // the worker's cache value
};

}  // namespace app
