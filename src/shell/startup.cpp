/*
 * Runs start-up before and during main-window creation. It locates the tool and install folders,
 * loads settings, fetches and parses the album answer, and prepares the album folder and task
 * list. PrepareToolFolder must run first, because SettingsPath is built from toolFolder.
 * RunMainWindowCreation is the sequence and ends in Running, ProxySetup or Ended. Each step owned
 * elsewhere (fetch, parse, site settings, start all, tool fetch, update check) is a
 * StartupServices callback and is skipped when unset. Folder paths are passed through Through936
 * and Form936 at fixed points in the sequence.
 */
#include "shell/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/clock.h"
#include "platform/dialog_service.h"
#include "platform/locale_codepage.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "service/local_album.h"
#include "service/proxy_settings.h"
#include "shell/album_naming.h"
#include "shell/program_copy.h"
#include "shell/settings_store.h"
#include "shell/version.h"
#include "tasks/file_base.h"
#include "tasks/list_files.h"

namespace app {
namespace {

using platform::DialogAnswer;
using platform::DialogButtons;
using platform::DialogIcon;

// The install folder the registry file names. An installed program (its folder holds deploy.ini)
// names its own folder there on its first start.
QString ReadInstallFolder(const QString& programPath) {
  // The key is opened read-only first, and the value is trimmed.
  const auto key = platform::RegistryKey::Open(platform::Hive::ClassesRoot, "Software\\qorvi", false);
  QString folder = key ? key->ReadString("path").trimmed() : QString();
  const QString programFolder = programPath.isEmpty() ? QString() : QFileInfo(programPath).absolutePath();
  // The program's own folder is adopted only when nothing is registered and deploy.ini sits beside
  // the program. If the key cannot be opened for writing, the folder is still used for this run.
  if (folder.isEmpty() && !programFolder.isEmpty() && QFileInfo::exists(programFolder + "/deploy.ini")) {
    folder = platform::WithTrailingSlash(programFolder);
    if (auto writable = platform::RegistryKey::Open(platform::Hive::ClassesRoot, "Software\\qorvi", true))
      writable->WriteString("path", folder);
  }
  // Both a registered and an adopted folder end with a slash. An empty result means there is no
  // install folder, and ProvideTools then copies nothing.
  return folder.isEmpty() ? QString() : platform::WithTrailingSlash(folder);
}

// Yes: proxy-setup mode; No: the program ends.
StartupOutcome AskAboutConnectionFailure(Session& session) {
  const QString text = "连接服务器超时!程序将自动关闭，请稍候重试\r\r"
                       "可能的原因:\r"
                       "1.您的网络设置有误,或服务器正忙\r"
                       "2.您使用的程序版本已经过期\r"
                       "3.程序文件名被修改过\r\r" +
                       session.deploy.contact + "\r\r是否使用代理设置?";
  // Yes is the default. Refusing stops the start tick and Timer3 and ends start-up. Accepting
  // waits a second, enters proxy-setup mode, resets both titles to the plain application title,
  // and passes the download folder field through Through936.
  const DialogAnswer answer = platform::Dialogs().Ask(
      {text, "连接服务器失败", DialogIcon::Error, DialogButtons::YesNo, DialogAnswer::Yes});
  if (answer != DialogAnswer::Yes) {
    session.timers.Timer1.stop();
    session.timers.Timer3.stop();
    return StartupOutcome::Ended;
  }
  platform::WaitWithEvents(1000);
  session.proxySetupMode = true;
  session.window.caption = session.window.trayTip = kAppTitle;
  session.window.TntEdit1 = platform::Through936(session.window.TntEdit1);
  return StartupOutcome::ProxySetup;
}

void PrepareAlbumFolder(Session& session) {
  // The download folder is created in its Through936 form, and albumFolder is derived from that
  // same form.
  const QString downloadFolder = platform::Through936(session.window.TntEdit1);
  QDir().mkpath(downloadFolder);
  session.album.albumFolder =
      AlbumFolderFor(downloadFolder, session.album.AlbumName, session.localeId);
}

// The tasks of an album of the user's own, as the parse left them (segment documents fetched).
bool LocalTasksHold(Session& session) {
  // Service albums pass unchecked. A local album whose table has a fault is refused, which sets
  // exit status 2 and ends start-up.
  if (!session.localAlbum) return true;
  const QString fault = service::TableFault(session.table);
  if (!fault.isEmpty()) RefuseAlbum(session, fault);
  return fault.isEmpty();
}

void ComposeFileBases(Session& session) {
  const QString& folder = session.album.albumFolder;
  // Flag files already in the album folder turn off the id or source prefix for every file base;
  // the window's prefix switches play no part here.
  const bool withId = !QFileInfo::exists(folder + tasks::kNoIdFlagFile);
  const bool withSource = !QFileInfo::exists(folder + tasks::kNoSourceFlagFile);
  tasks::AssignFileBases(session.table, withId, withSource);
}

void AddWelcomeLines(Session& session) {
  LogPaneModel& log = session.log;
  log.Add("欢迎使用\"VemlorTesra下载器\"！");
  log.Add("当前版本:  Tesra 0.4.8.10 build 191219");
  log.Add("使用前请到官方网站阅读使用帮助,了解下载、合并与续传的方法");
  log.Add("如遇到问题或有任何建议,欢迎发送电子邮件给我们");
  // The site setting L equal to "1" adds the line warning that resuming may not work.
  if (session.site.L == "1")
    log.Add("当前服务器可能不支持断点续传,建议减少线程数量,增加下载稳定性");
  if (session.localAlbum) log.Add(QStringLiteral("专辑来自") + session.localAlbum->origin);
  log.Add("准备就绪......");
  // Icon 3 marks the warning that the proxy password is stored in clear text.
  if (service::CurrentProxySettings().passwordInClear)
    log.Add("系统密钥环不可用,代理密码以明文保存在配置文件中", 3);
}

// Tools shipped beside the program are copied into the tool folder (never overwriting); the RTMP
// downloader is fetched when still missing, and kept only with its expected digest: it is run.
void ProvideTools(Session& session, const StartupServices& services) {
  QDir().mkpath(session.toolFolder);
  for (const char* tool : {"mp4box.exe", "js.dll", "qorvi_downrtmp.exe"}) {
    const QString source = session.installFolder + tool;
    const QString target = session.toolFolder + tool;
    // A tool is copied only when the install folder is known, the shipped file exists and the
    // target is absent, so an existing copy is never replaced.
    if (!session.installFolder.isEmpty() && QFileInfo::exists(source) && !QFileInfo::exists(target))
      QFile::copy(source, target);
  }
  const QString downloader = session.toolFolder + "qorvi_downrtmp.exe";
  // Fetched only when still missing after the copy, when the fetch service is wired, and when the
  // service may be asked; a local album without a configured service skips the fetch. The expected
  // digest comes from the deployment config.
  if (!QFileInfo::exists(downloader) && services.fetchCheckedProgram && MayAskService(session))
    services.fetchCheckedProgram(session.deploy.update + "/vemlor_update/qorvi_downrtmp.exe",
                                 downloader, session.deploy.downrtmpMd5);
}

}  // namespace

// The file name is appended directly to toolFolder, so before PrepareToolFolder sets it the result
// is the bare file name.
QString SettingsPath(const Session& session) { return session.toolFolder + kSettingsFile; }

void RefuseAlbum(Session& session, const QString& why) {
  // The dialog offers only OK. The caller sees the failure through endStatus.
  platform::Dialogs().Ask({why, "无法打开专辑", DialogIcon::Warning, DialogButtons::Ok, DialogAnswer::Ok});
  session.endStatus = 2;
}

QString AlbumFolderNamed(const Session& session, const QString& name) {
  // Follows the same steps as start-up: sanitise the name, build the folder from the Through936
  // form of the download folder field, then apply Form936. The result therefore matches what
  // start-up would give that name.
  return platform::Form936(AlbumFolderFor(platform::Through936(session.window.TntEdit1),
                                          SanitiseAlbumName(name), session.localeId));
}

bool PrepareToolFolder(Session& session) {
  const QString dataHome = platform::DataHome();
  // Fails when the data home is unknown or cannot be created. The dialog only informs the user,
  // and the false return leaves ending to the caller. Whether the tool folder's mkpath succeeds is
  // not checked.
  if (dataHome.isEmpty() || !QDir().mkpath(dataHome)) {
    platform::Dialogs().Ask({"无法访问AppData目录,Vemlor无法正在工作,将自动关闭.\r" +
                                 session.deploy.contact,
                             "严重错误", DialogIcon::Information, DialogButtons::Ok,
                             DialogAnswer::Ok});
    return false;
  }
  session.toolFolder = platform::ToolFolder();
  QDir().mkpath(session.toolFolder);
  return true;
}

StartupOutcome RunMainWindowCreation(Session& session, StartupView& splash,
                                     const StartupServices& services) {
  session.groupCounter = tasks::kFirstGroupCounter;
  LoadWindowPlacement(session);
  // Reset to unlimited first, so an unreadable speedlimitid, which throws before the index is
  // applied, leaves no limit.
  session.controls.SpeedLimit = -1;
  LoadDownloadSettings(session);
  // Copied after loading, so switches that a failed read left at their defaults are copied as
  // well.
  session.controls.closeFileCheck = session.window.TntCheckBox10;
  session.controls.successSound = session.window.TntCheckBox6;
  session.controls.segmentsAtOnce = session.window.segmentsAtOnce;
  LoadTrayHintSetting(session);

  session.installFolder = ReadInstallFolder(session.programPath);
  // The leftover temporary program file is removed on every start, but only when an install folder
  // is known.
  if (!session.installFolder.isEmpty()) QFile::remove(session.installFolder + "tesra.exe.tmp");
  session.deploy = platform::LoadDeployConfig(session.installFolder);
  service::SetCurrentProxySettings(service::ReadProxySettings());
  session.window.listWidth = 800;

  // With no fetch service the answer is an empty string. It lacks "<R>", so it leads to the
  // connection-failure question. A missing answer ends start-up without a further dialog, because
  // the service has already told the user.
  const std::optional<QString> answer =
      services.fetchAlbum ? services.fetchAlbum(session, splash) : QString();
  if (!answer) return StartupOutcome::Ended;
  if (!answer->contains("<R>")) return AskAboutConnectionFailure(session);
  splash.SetDetailLine("下载成功!正在初始化......");
  splash.FillProgress();
  platform::WaitWithEvents(500);

  // Without a parse service the table stays as it was; the local-album check runs either way.
  if (services.parseAnswer) services.parseAnswer(*answer, session);
  if (!LocalTasksHold(session)) return StartupOutcome::Ended;
  // The name is sanitised before the titles and the folder are derived, so both use the same text.
  session.album.AlbumName = SanitiseAlbumName(session.album.AlbumName);
  const Titles titles = TitlesFor(session.album.AlbumName, session.localeId);
  session.window.trayTip = titles.trayTip;
  session.window.caption = titles.caption;
  session.window.applicationTitle = titles.applicationTitle;

  PrepareAlbumFolder(session);
  ComposeFileBases(session);
  // The return value tells whether a saved list state existed. Without one this is a first visit,
  // and the new task dialog is to be opened.
  const bool hadListState = tasks::BuildTaskList(
      session.table, session.album, session.list,
      {session.window.TntCheckBox13, session.localeId, &session.groupCounter});
  session.openNewTaskDialog = !hadListState;
  // Form936 is applied only after folder creation, file-base composition and list building have
  // used the value set by PrepareAlbumFolder.
  session.album.albumFolder = platform::Form936(session.album.albumFolder);
  // A later visit with the album's file or addresses keeps what it was given now.
  if (hadListState) KeepLocalAnswer(session);

  // The service knows nothing of a local album's sources.
  if (session.album.AlbumType != "2" && !session.localAlbum) {
    splash.SetStatusLine("正在从服务器获取引用页设置......");
    // Site settings are read only for the first task's source, only when the table has tasks, and
    // never for AlbumType "2".
    if (session.table.Count() > 0 && services.fetchSiteSettings)
      services.fetchSiteSettings(session.table[0].SourceName.get(), session);
  }
  session.DownloadsStarted = false;
  // A non-blank AlbumFormat runs the start-all service immediately. Otherwise DownloadsStarted
  // stays false until a start command runs.
  if (!session.album.AlbumFormat.trimmed().isEmpty()) {
    session.DownloadsStarted = true;
    if (services.startAll) services.startAll(session);
  }

  AddWelcomeLines(session);
  // The worker's cache value comes from the cache spin box as loaded.
  session.bufferSetting = session.window.SpinEdit2;
  session.window.logPaneVisible = false;

  // Timers start only once list and controls are ready. Tool provision and the update check follow
  // the hidden splash, and the update check obeys MayAskService.
  session.timers.StartAll();
  splash.HideSplash();
  ProvideTools(session, services);
  if (services.startUpdateCheck && MayAskService(session)) services.startUpdateCheck(session);
  return StartupOutcome::Running;
}

}  // namespace app
