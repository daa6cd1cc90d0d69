/*
 * Drives the main window start-up with fake services and a recording splash view, then checks the
 * session, log, timers, dialogs and files it leaves behind. The fixture's Services() builds
 * callbacks that write fixed album data into the session and record each call they receive (site
 * settings, program fetches, start-all, update checks) in fixture fields. A test changes the
 * answer, title, type or format fields before Run() to pick its case. Further cases cover both
 * answers to the connection-failure dialog, local albums, the proxy password without a keyring,
 * tray hint persistence and tool-folder preparation.
 */
#include <QFileInfo>

#include "platform/registry.h"
#include "service/proxy_settings.h"
#include "shell/startup.h"
#include "support/shell_fixture.h"
#include "tasks/list_files.h"

using namespace app;
using platform::DialogAnswer;

namespace {

// Records every call start-up makes on its view, so tests can compare the status and detail lines
// in order and see whether progress was filled and the splash hidden.
class RecordingSplash : public StartupView {
 public:
  void SetStatusLine(const QString& text) override { statusLines << text; }
  void SetDetailLine(const QString& text) override { detailLines << text; }
  void FillProgress() override { filled = true; }
  void HideSplash() override { hidden = true; }
  QStringList statusLines, detailLines;
  bool filled = false, hidden = false;
};

class StartupTest : public ShellTest {
 protected:
  // An album of two clips; the first has two segments.
  StartupServices Services() {
    StartupServices services;
    // Sets the album id and the fixture's format, then returns the fixture's answer. An empty or
    // non-album answer is how the failure tests bring up the connection dialog.
    services.fetchAlbum = [this](Session& s, StartupView&) -> std::optional<QString> {
      s.album.AlbumId = "123";
      s.album.AlbumFormat = format;
      return answer;
    };
    // Appends three tasks from one source: two segments of clip 11 and one of clip 12, which is
    // why grouping gives two groups.
    services.parseAnswer = [this](const QString&, Session& s) {
      s.album.AlbumName = albumTitle;
      s.album.AlbumType = albumType;
      for (const char* title : {"第1集-0001", "第1集-0002", "第2集-0001"}) {
        auto task = std::make_unique<tasks::Rmusic>();
        task->Title.set(title);
        task->SourceName.set("优酷网");
        task->ClipId.set(QString(title).startsWith("第1") ? "11" : "12");
        s.table.Append(std::move(task));
      }
    };
    // Records each source start-up asks about and sets a site value in the session.
    services.fetchSiteSettings = [this](const QString& source, Session& s) {
      siteSettingsFor << source;
      s.site.L = "1";
    };
    services.startAll = [this](Session&) { ++startAllCalls; };
    // Records address, target path and expected digest as one line so a test can compare the whole
    // request.
    services.fetchCheckedProgram = [this](const QString& address, const QString& path,
                                          const QString& expectedMd5) {
      fetched << address + " -> " + path + " md5 " + expectedMd5;
    };
    services.startUpdateCheck = [this](Session&) { ++updateChecks; };
    return services;
  }

  StartupOutcome Run() { return RunMainWindowCreation(session, splash, Services()); }

  QStringList LogMessages() const {
    QStringList messages;
    for (const auto& entry : session.log.Entries()) messages << entry.message;
    return messages;
  }

  // The title has spaces around it and a slash inside. Start-up trims it and replaces the slash
  // with an underscore (see the first test).
  QString answer = "<R>动画/精选</R>";
  QString albumTitle = " 动画/精选 ";
  QString albumType = "1";
  QString format;
  RecordingSplash splash;
  QStringList siteSettingsFor, fetched;
  int startAllCalls = 0, updateChecks = 0;
};

TEST_F(StartupTest, AGoodAnswerBuildsTheListAndSwitchesTheTimersOn) {
  ASSERT_EQ(Run(), StartupOutcome::Running);
  EXPECT_EQ(splash.detailLines, QStringList{"下载成功!正在初始化......"});
  EXPECT_TRUE(splash.filled);
  // Start-up spends at least 500 ms on the fixture's clock after the download message.
  EXPECT_GE(clock.NowMs(), 500);
  EXPECT_EQ(splash.statusLines, QStringList{"正在从服务器获取引用页设置......"});
  EXPECT_EQ(siteSettingsFor, QStringList{"优酷网"});

  // The cleaned title names the album, the caption and the album folder inside the download
  // folder.
  EXPECT_EQ(session.album.AlbumName, "动画_精选");
  EXPECT_EQ(session.window.caption, "动画_精选 - Vemlor Tesra v0.4.8.10 正式版");
  EXPECT_EQ(session.album.albumFolder, session.window.TntEdit1 + "动画_精选/");
  EXPECT_TRUE(QFileInfo(session.window.TntEdit1).isDir());
  // The file base is clip id, '.', source, '-', title. The id prefix is present because no no-id
  // flag file exists, unlike in the flag-file test.
  EXPECT_EQ(session.table[0].FileBase.get(), "11.优酷网-第1集-0001");

  ASSERT_EQ(session.list.RowCount(), 3);
  EXPECT_TRUE(session.list.GroupView());
  // Group ids start at 135001 and go up by one per clip.
  EXPECT_EQ(session.list.GroupIds(), (QList<int>{135001, 135002}));
  EXPECT_TRUE(session.openNewTaskDialog);
  EXPECT_EQ(session.window.listWidth, 800);

  // Without a format argument nothing starts. The next test shows that a format starts all
  // downloads once.
  EXPECT_FALSE(session.DownloadsStarted);
  EXPECT_EQ(startAllCalls, 0);
  const QStringList log = LogMessages();
  ASSERT_EQ(log.size(), 6);
  EXPECT_EQ(log[0], "欢迎使用\"VemlorTesra下载器\"！");
  EXPECT_EQ(log[1], "当前版本:  Tesra 0.4.8.10 build 191219");
  // The two lines between the version and the warning must not expose a web address or an @ sign.
  EXPECT_FALSE(log[2].contains("http") || log[3].contains("@"));
  EXPECT_EQ(log[4], "当前服务器可能不支持断点续传,建议减少线程数量,增加下载稳定性");
  EXPECT_EQ(log[5], "准备就绪......");
  EXPECT_FALSE(session.window.logPaneVisible);
  EXPECT_EQ(session.bufferSetting, 2);
  // Each of the six listed timers is running once start-up completes.
  for (QTimer* timer : {&session.timers.Timer1, &session.timers.Timer2, &session.timers.Timer3,
                        &session.timers.Timer4, &session.timers.Timer5, &session.timers.Timer7})
    EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(session.timers.Timer5.interval(), 500);
  EXPECT_TRUE(splash.hidden);
  EXPECT_EQ(updateChecks, 1);
  EXPECT_TRUE(dialogs.Asked().isEmpty());
}

TEST_F(StartupTest, AFormatArgumentStartsTheDownloads) {
  format = "high";
  Run();
  EXPECT_TRUE(session.DownloadsStarted);
  EXPECT_EQ(startAllCalls, 1);
}

TEST_F(StartupTest, EnglishLocaleEncodesTheFolderAndUsesTheEnglishTitle) {
  // Locale 1033 gives the English caption without the album name, and the folder name is encoded
  // rather than taken from the raw title.
  session.localeId = 1033;
  albumTitle = "海贼王";
  Run();
  EXPECT_EQ(session.window.caption, "Vemlor tesra v0.4.8.10 release");
  EXPECT_EQ(session.album.albumFolder, session.window.TntEdit1 + "uqPU9M31/");
}

TEST_F(StartupTest, FlagFilesAndListStateOfAnEarlierVisit) {
  const QString folder = session.window.TntEdit1 + "动画_精选/";
  // A no-id flag file drops the clip id from file names. A list state file from an earlier visit,
  // holding only the UTF-16 mark, stops the new-task dialog from opening.
  WriteFile(folder + tasks::kNoIdFlagFile);
  WriteFile(folder + tasks::kListStateFile, "\xFF\xFE");
  albumType = "2";
  Run();
  EXPECT_EQ(session.table[0].FileBase.get(), "优酷网-第1集-0001");
  EXPECT_FALSE(session.openNewTaskDialog);
  EXPECT_TRUE(splash.statusLines.isEmpty());  // a mixed-source album has no site settings
  EXPECT_TRUE(siteSettingsFor.isEmpty());
}

TEST_F(StartupTest, ToolsAreCopiedFromTheInstallFolderWithoutOverwriting) {
  // The install folder is read from the path value under this registry key.
  const QString install = testing_support::SandboxHome() + "usr/lib/tesra/";
  auto key = platform::RegistryKey::Open(platform::Hive::ClassesRoot, "Software\\qorvi", true);
  ASSERT_TRUE(key && key->WriteString("path", install));
  WriteFile(install + "mp4box.exe", "shipped");
  WriteFile(install + "qorvi_downrtmp.exe", "rtmp");
  WriteFile(install + "tesra.exe.tmp", "old update");
  WriteFile(session.toolFolder + "mp4box.exe", "user's own");
  // A tool already in the tool folder is kept, a missing one is copied, and the leftover .tmp
  // update is deleted. Nothing is fetched because the RTMP downloader was copied.
  Run();
  EXPECT_EQ(session.installFolder, install);
  EXPECT_FALSE(QFileInfo::exists(install + "tesra.exe.tmp"));
  EXPECT_EQ(ReadFile(session.toolFolder + "mp4box.exe"), "user's own");
  EXPECT_EQ(ReadFile(session.toolFolder + "qorvi_downrtmp.exe"), "rtmp");
  EXPECT_FALSE(QFileInfo::exists(session.toolFolder + "js.dll"));
  EXPECT_TRUE(fetched.isEmpty());
}

TEST_F(StartupTest, AMissingRtmpDownloaderIsFetchedFromTheUpdateServerWithItsDigest) {
  // With no install folder registered, the RTMP downloader is fetched straight into the tool
  // folder. The recorded line holds the address, the target path and the digest argument.
  Run();
  EXPECT_EQ(fetched, QStringList{"http://127.0.0.1:8360/vemlor_update/qorvi_downrtmp.exe -> " +
                                 session.toolFolder + "qorvi_downrtmp.exe md5 "});
}

TEST_F(StartupTest, ConnectionFailureAnsweredNoEndsTheProgram) {
  // An answer that is not an album brings up one Yes/No error dialog. Answering No ends start-up
  // before any row, timer or progress fill.
  answer = "<html>busy</html>";
  dialogs.Script(DialogAnswer::No);
  EXPECT_EQ(Run(), StartupOutcome::Ended);
  ASSERT_EQ(dialogs.Asked().size(), 1);
  const platform::DialogRequest asked = dialogs.Asked().first();
  EXPECT_EQ(asked.title, "连接服务器失败");
  EXPECT_EQ(asked.icon, platform::DialogIcon::Error);
  EXPECT_EQ(asked.buttons, platform::DialogButtons::YesNo);
  EXPECT_TRUE(asked.text.startsWith("连接服务器超时!程序将自动关闭，请稍候重试"));
  EXPECT_TRUE(asked.text.endsWith("是否使用代理设置?"));
  // The dialog text must not contain a web address.
  EXPECT_FALSE(asked.text.contains("http"));
  EXPECT_EQ(session.list.RowCount(), 0);
  EXPECT_FALSE(session.timers.Timer1.isActive());
  EXPECT_FALSE(splash.filled);
}

// Without a keyring the password stays in the file it was in, and the log says so.
TEST_F(StartupTest, WithoutAKeyringTheProxyPasswordStaysInTheRegistryFile) {
  // Pointing the session bus at a missing socket leaves no keyring to reach.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  auto key = platform::RegistryKey::Open(platform::Hive::LocalMachine, "Software\\marwendle\\Proxy", true);
  ASSERT_TRUE(key && key->WriteString("ProxyPassword", "pw-1"));
  Run();
  EXPECT_EQ(service::CurrentProxySettings().password, "pw-1");
  EXPECT_EQ(key->ReadString("ProxyPassword"), "pw-1");
  EXPECT_EQ(LogMessages().last(), "系统密钥环不可用,代理密码以明文保存在配置文件中");
  // Proxy settings are process-wide, so they are cleared to keep them out of later tests.
  service::SetCurrentProxySettings({});
}

TEST_F(StartupTest, AnAlbumThatCannotBeIdentifiedEndsWithoutTheConnectionQuestion) {
  StartupServices services = Services();
  // Unlike a bad answer, an album that cannot be identified at all ends start-up without asking
  // anything.
  services.fetchAlbum = [](Session&, StartupView&) { return std::optional<QString>(); };
  EXPECT_EQ(RunMainWindowCreation(session, splash, services), StartupOutcome::Ended);
  EXPECT_TRUE(dialogs.Asked().isEmpty());
  EXPECT_FALSE(session.timers.Timer1.isActive());
}

TEST_F(StartupTest, ConnectionFailureAnsweredYesEntersProxySetup) {
  // Yes switches the session to proxy setup with the bare caption, copied to the tray tip. At
  // least 1000 ms pass on the fixture's clock, and no list or timer is started.
  answer.clear();
  dialogs.Script(DialogAnswer::Yes);
  EXPECT_EQ(Run(), StartupOutcome::ProxySetup);
  EXPECT_TRUE(session.proxySetupMode);
  EXPECT_EQ(session.window.caption, "Vemlor Tesra v0.4.8.10 正式版");
  EXPECT_EQ(session.window.trayTip, session.window.caption);
  EXPECT_GE(clock.NowMs(), 1000);
  EXPECT_EQ(session.list.RowCount(), 0);
  EXPECT_FALSE(session.timers.Timer1.isActive());
  EXPECT_FALSE(session.timers.Timer5.isActive());
}

TEST_F(StartupTest, TheTrayHintIsPendingUntilShownOnce) {
  Run();
  EXPECT_TRUE(session.trayHintPending);
  // The pending flag comes from show in the settings file. A fresh session that shares the tool
  // folder reads show=1 and leaves it cleared.
  WriteFile(SettingsPath(session), "[downloadset]\r\nshow=1\r\n");
  Session again;
  again.toolFolder = session.toolFolder;
  again.window.TntEdit1 = session.window.TntEdit1;
  RunMainWindowCreation(again, splash, Services());
  EXPECT_FALSE(again.trayHintPending);
}

// An album of a file or addresses: the service is asked nothing, and the update server only where
// the deployment names a service; an earlier visit's folder keeps the answer given now.
TEST_F(StartupTest, ALocalAlbumAsksTheServiceNothingUnlessTheDeploymentNamesOne) {
  const QString install = testing_support::SandboxHome() + "usr/lib/tesra/";
  auto key = platform::RegistryKey::Open(platform::Hive::ClassesRoot, "Software\\qorvi", true);
  ASSERT_TRUE(key && key->WriteString("path", install));
  // Runs once without and once with a service named in deploy.ini. In the configured run a list
  // state file marks the album folder as visited, so the album bytes are kept at once.
  for (const bool configured : {false, true}) {
    WriteFile(install + "deploy.ini", configured ? "[deploy]\nservice=http://127.0.0.1:9\n" : "[deploy]\n");
    Session local;
    local.toolFolder = session.toolFolder;
    local.localeId = session.localeId;
    local.window.TntEdit1 = session.window.TntEdit1;
    if (configured) WriteFile(local.window.TntEdit1 + "动画_精选/" + tasks::kListStateFile, "\xFF\xFE");
    StartupServices services = Services();
    // The wrappers keep the fixture's callbacks and add local-album data. Every task gets an
    // address, and the session gets a local album whose last field is the source text that the log
    // reports.
    const auto parseAnswer = services.parseAnswer;
    // Capturing the saved callbacks by reference works because RunMainWindowCreation returns
    // within this loop iteration.
    services.parseAnswer = [&parseAnswer](const QString& answer, Session& s) {
      parseAnswer(answer, s);
      for (qint32 id = 0; id < s.table.Count(); ++id) s.table[id].Addresses.set({"http://127.0.0.1:9/a"});
    };
    const auto fetchAlbum = services.fetchAlbum;
    services.fetchAlbum = [&fetchAlbum](Session& s, StartupView& view) {
      s.localAlbum = service::LocalAlbum{"kept bytes", {}, {}, "本地文件: /x/album.txt"};
      return fetchAlbum(s, view);
    };
    siteSettingsFor.clear();
    fetched.clear();
    updateChecks = 0;
    ASSERT_EQ(RunMainWindowCreation(local, splash, services), StartupOutcome::Running);
    EXPECT_TRUE(siteSettingsFor.isEmpty()) << configured;
    EXPECT_EQ(updateChecks, configured ? 1 : 0);
    EXPECT_EQ(fetched.size(), configured ? 1 : 0);  // the RTMP downloader
    QStringList log;
    for (const auto& entry : local.log.Entries()) log << entry.message;
    EXPECT_TRUE(log.contains("专辑来自本地文件: /x/album.txt"));
    // A first visit keeps nothing until its dialog is accepted.
    EXPECT_EQ(ReadFile(local.album.albumFolder + "album.dxq"), configured ? "kept bytes" : "");
  }
}

// Tasks that only a fetched segment document gives are looked at too: none, and nothing is made.
TEST_F(StartupTest, ALocalAlbumWithoutTasksToDownloadIsRefused) {
  StartupServices services = Services();
  services.fetchAlbum = [](Session& s, StartupView&) -> std::optional<QString> {
    // The local album yields no tasks, and parseAnswer adds none, so start-up is refused with end
    // status 2 and one message.
    s.localAlbum = service::LocalAlbum{"<R>x", "<R>x", "x", "本地文件: /x"};
    return QString("<R>x");
  };
  services.parseAnswer = [](const QString&, Session& s) { s.album.AlbumName = "x"; };
  EXPECT_EQ(RunMainWindowCreation(session, splash, services), StartupOutcome::Ended);
  EXPECT_EQ(session.endStatus, 2);
  ASSERT_EQ(dialogs.Asked().size(), 1);
  EXPECT_EQ(dialogs.Asked()[0].text, "专辑中没有可以下载的任务");
  // A refused album leaves even the download folder uncreated.
  EXPECT_FALSE(QFileInfo::exists(session.window.TntEdit1));
}

TEST_F(StartupTest, ANameOfDotsStillGetsAFolderInsideTheDownloadFolder) {
  // A title of ".." becomes "__", so the album folder stays inside the download folder.
  albumTitle = "..";
  Run();
  EXPECT_EQ(session.album.albumFolder, session.window.TntEdit1 + "__/");
}

}  // namespace

namespace {

TEST_F(StartupTest, AnUnusableDataFolderEndsTheProgramWithAMessage) {
  // A file standing where a parent folder must go makes the tool folder impossible to create.
  // PrepareToolFolder then returns false after one information dialog.
  WriteFile(testing_support::SandboxHome() + "blocked");  // a file where a folder must go
  qputenv("XDG_DATA_HOME", (testing_support::SandboxHome() + "blocked/share").toUtf8());
  EXPECT_FALSE(PrepareToolFolder(session));
  ASSERT_EQ(dialogs.Asked().size(), 1);
  EXPECT_TRUE(dialogs.Asked()[0].text.startsWith("无法访问AppData目录,Vemlor无法正在工作,将自动关闭."));
  EXPECT_EQ(dialogs.Asked()[0].title, "严重错误");
  EXPECT_EQ(dialogs.Asked()[0].icon, platform::DialogIcon::Information);
}

TEST_F(StartupTest, TheToolFolderIsCreatedWithItsParents) {
  // The tool folder is a fixed subfolder under XDG_DATA_HOME, created along with every missing
  // parent.
  qputenv("XDG_DATA_HOME", (testing_support::SandboxHome() + "deep/data").toUtf8());
  EXPECT_TRUE(PrepareToolFolder(session));
  EXPECT_EQ(session.toolFolder, testing_support::SandboxHome() + "deep/data/qorvi/");
  EXPECT_TRUE(QFileInfo(session.toolFolder).isDir());
}

}  // namespace
