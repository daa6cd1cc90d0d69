#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "dispatch/dispatcher.h"
#include "dispatch/plan_countdowns.h"
#include "platform/single_instance.h"
#include "engine/run/engine_settings.h"
#include "platform/deploy_config.h"
#include "postproc/merge_setup.h"
#include "service/local_album.h"
#include "service/site_settings.h"
#include "shell/log_pane_model.h"
#include "shell/main_timers.h"
#include "tasks/album_values.h"
#include "tasks/build_task_list.h"
#include "tasks/task_list_model.h"
#include "tasks/task_table.h"

namespace app {

inline constexpr int kFewestParallel = 1;
inline constexpr int kMostParallel = 5;

// Options and texts the main window shows; the window binds its controls to these fields.
struct MainWindowState {
  QString caption;
  QString trayTip;
  QString applicationTitle;       // the title of message boxes that name none
  QString TntEdit1;               // download folder
  int SpinEdit1 = 5;              // "同时下载任务数:" kFewestParallel to kMostParallel
  int TntComboBox1 = 0;           // "下载限速:" entry index
  int SpinEdit2 = 2;              // "缓存设置:" MB, 0 to 5
  // "m3u8同时下载分段数:" 1 to engine::kMostSegmentsAtOnce
  int segmentsAtOnce = engine::kDefaultSegmentsAtOnce;
  bool TntCheckBox1 = false;      // "下载完毕自动关机"
  bool TntCheckBox2 = false;      // "修复合并后的FLV文件"
  bool TntCheckBox3 = false;      // "自动重新解析"
  bool TntCheckBox4 = false;      // "退出时提示"
  bool TntCheckBox5 = false;      // "自动创建桌面快捷方式"
  bool TntCheckBox6 = false;      // "下载成功声音提示(单个)"
  bool TntCheckBox7 = false;      // "全部下载完毕声音提示"
  bool TntCheckBox8 = false;      // "自动合并后删除原文件"
  bool TntCheckBox8Enabled = true;
  bool TntCheckBox9 = true;       // "自动合并分段视频"
  bool TntCheckBox10 = false;     // "关闭文件校验"
  bool TntCheckBox11 = true;      // "开启Aero特效(不支持XP)"
  bool TntCheckBox12 = false;     // "自动删除临时文件"
  bool TntCheckBox13 = true;      // "分组显示任务"
  bool idInFileName = true;       // defaults of the new task dialog's two prefix switches
  bool sourceInFileName = true;
  bool maximised = false;
  int left = 0;
  int top = 0;
  int width = 1024;
  int height = 600;
  int listWidth = 0;
  bool pauseAllEnabled = true;       // "全部暂停"
  bool pauseSelectedEnabled = true;  // "暂停下载(当前选择项)"
  bool optionsVisible = false;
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
// The name under which one program at a time holds an album.
inline QString AlbumInstanceName(const QString& albumId) { return "album-" + albumId; }

struct Session {
  tasks::TaskTable table;
  tasks::AlbumValues album;
  tasks::TaskListModel list;
  LogPaneModel log;
  MainWindowState window;
  MainTimers timers;
  platform::DeployConfig deploy;
  platform::SingleInstance albumInstance;  // this album runs in one program at a time

  int localeId = 0;
  QString toolFolder;
  QString installFolder;
  int groupCounter = tasks::kFirstGroupCounter;

  bool DownloadsStarted = false;
  bool proxySetupMode = false;
  bool headless = false;  // run without a window (--headless): nobody answers or cleans up
  bool trayHintPending = true;
  bool allDone = true;        // cleared at close when an unfinished row is found
  postproc::MergeFlags merge;  // the merge pass and its batch, running on their own thread
  bool joinersCopied = false;  // the merge tick copied the joiners beside the program once
  QSet<QString> mergeNotes;    // what the merge passes logged: a pass every 10 s says it once
  bool failureWatchBusy = false;  // the failure watch's probe is under way
  qint64 automaticReparseQuietUntilMs = 0;  // on the app clock: no unattended re-parse before
  bool mergeTickActive = false;
  int failureCountdown = 0;  // 60 while the failure balloon's minute runs, 100000 once clicked
  // Shows the merge switches after the logic changed them (the window's; none without a window).
  std::function<void()> showMergeSwitches;
  dispatch::PlanState plan;  // the plan and the two countdowns
  std::function<void()> runMergeTick;  // one pass of the merge tick, as its timer runs it
  // Shows "下载完毕自动关机" after the logic changed it (the window's; none without a window).
  std::function<void()> showShutdownSwitch;
  bool openNewTaskDialog = false;  // a first visit whose new task dialog is not accepted yet
  service::SiteSettings site;  // of the album's source; empty until fetched
  QString programPath;         // the running program file
  QStringList arguments;       // its command-line arguments
  // An album from a file or addresses rather than the service, with the answer kept for it.
  std::optional<service::LocalAlbum> localAlbum;
  int endStatus = 0;  // the program's exit status when start-up ends it

  engine::SharedControls controls;  // speed limit, throttle delay, total speed, worker switches
  int bufferSetting = 0;             // the worker's cache value
  dispatch::StatusTexts status;      // status bar panels 0 and 2 and the tray tip
  dispatch::Dispatcher dispatcher{list, table, controls,
                                  [this](const QString& message, int icon) { log.Add(message, icon); }};
};

// An album of a file or addresses asks the service nothing, unless the deployment names one.
inline bool MayAskService(const Session& session) {
  return !session.localAlbum || session.deploy.serviceConfigured;
}

}  // namespace app
