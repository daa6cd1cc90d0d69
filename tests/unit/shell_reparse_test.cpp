// Re-parse, the series check and the failure watch, with stand-ins for processes and requests.
#include <QDir>
#include <QFileInfo>

#include "platform/ini_profile.h"
#include "shell/reparse.h"
#include "support/shell_fixture.h"
#include "tasks/status_texts.h"

using namespace app;

namespace {

class ReparseTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseAlbum();
    QDir().mkpath(session.album.albumFolder);
    QDir().mkpath(session.toolFolder);
    session.programPath = testing_support::SandboxHome() + "bin/tesra";
    WriteFile(session.programPath, "program");
    session.album.AlbumQuality = "high";
    session.deploy.service = "http://service";
    session.deploy.connectivityProbe = "http://probe/";
    services.startProgram = [this](const QString& program, const QString& argument, QString* why) {
      started << program + " | " + argument;
      if (!startSucceeds && why) *why = "no such program";
      return startSucceeds;
    };
    services.balloonClickable = [this] { return trayShown; };
    services.startRows = [this](const QList<int>& rows) { startedRows << rows; };
    services.endProcess = [this] { ++ended; };
    services.fetchText = [this](const QString& address, QString* text) {
      requests << address;
      *text = answer;
      return fetchSucceeds;
    };
    services.pauseAll = [this] { ++pauses; };
    services.showFailureBalloon = [this](const QString& title, const QString&) { balloons << title; };
    session.timers.StartAll();
  }

  // A task of page `page` and its row.
  tasks::Rmusic& Task(const QString& page, const QString& quality = "high", const QString& key = {}) {
    auto record = std::make_unique<tasks::Rmusic>();
    record->PageUrl.set(page);
    record->Quality.set(quality.toLatin1());
    record->SourceKey.set(key.toLatin1());
    record->Addresses.set({"http://old/a.flv"});
    tasks::Rmusic& task = session.table.Append(std::move(record));
    tasks::TaskRow row;
    row.caption = QString::number(task.Id + 1);
    session.list.AppendRow(row);
    return task;
  }

  ReparseServices services;
  QStringList started;
  int ended = 0;
  QStringList requests;
  QString answer;
  bool fetchSucceeds = true;
  bool startSucceeds = true;
  bool trayShown = true;
  QList<QList<int>> startedRows;
  int pauses = 0;
  QStringList balloons;
};

TEST_F(ReparseTest, AnOrdinaryAlbumRestartsOnlyAfterYes) {
  dialogs.Script(platform::DialogAnswer::No);
  ReparseCommand(session, {}, services);
  EXPECT_TRUE(started.isEmpty());
  EXPECT_TRUE(session.timers.Timer1.isActive());
  EXPECT_EQ(dialogs.Asked().last().title, "重新解析");

  dialogs.Script(platform::DialogAnswer::Yes);
  services.keepWindowPlacement = [this] { session.window.width = 1111; };  // moved since start-up
  ReparseCommand(session, {}, services);
  const QString copy = session.album.albumFolder + "dud00123.exe";
  EXPECT_EQ(started, QStringList{copy + " | myqorvi://dud00123/   high"});
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(session.timers.Timer1.isActive());
  EXPECT_FALSE(session.timers.Timer7.isActive());
  EXPECT_EQ(ReadFile(copy), "program");
  EXPECT_TRUE(QFileInfo::exists(session.album.albumFolder + "ylog.dxq"));
  EXPECT_EQ(platform::IniProfile(session.toolFolder + "tesraset.ini").Read("mainform", "width"), "1111");
}

// The usual case: the program runs as the album's copy, which must survive its own refresh.
TEST_F(ReparseTest, RunningAsTheCopyKeepsTheCopy) {
  session.programPath = session.album.albumFolder + "dud00123.exe";
  WriteFile(session.programPath, "the copy");
  RestartWithAlbum(session, services);
  EXPECT_EQ(ReadFile(session.programPath), "the copy");
}

TEST_F(ReparseTest, ACustomAlbumAsksOncePerPageAndPoursTheAddressesIntoItsTasks) {
  session.album.AlbumType = "2";
  tasks::Rmusic& first = Task("http://site/p1");
  tasks::Rmusic& second = Task("http://site/p1");
  tasks::Rmusic& third = Task("http://site/p1");
  tasks::Rmusic& other = Task("http://site/p1", "low");
  tasks::Rmusic& sohu = Task("http://site/p2", "high", "SOHU");
  answer = "<$>\n<X>1\n<U>http://new/1.flv\n<U>http://ignored\n<&>\n<$>\n<U>http://new/2.flv\n<&>\n";

  QString lastLabel;
  services.moveProgress = [&lastLabel](int, const QString& label) { lastLabel = label; };
  ReparseCommand(session, {0, 1, 4}, services);

  EXPECT_EQ(lastLabel, "4/4");  // the bar's position and maximum: rows less one
  ASSERT_EQ(requests.size(), 1);  // two selected rows of one page, one SOHU row skipped
  EXPECT_TRUE(requests[0].startsWith("http://service/interface/parsem-qorvi.php?id=123&url="));
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(first.Addresses.get(), tasks::AddressLines(5, "http://new/1.flv"));
  EXPECT_EQ(second.Addresses.get(), tasks::AddressLines(5, "http://new/2.flv"));
  EXPECT_EQ(third.Addresses.get(), tasks::AddressLines{"http://old/a.flv"});  // no address left for it
  EXPECT_EQ(other.Addresses.get(), tasks::AddressLines{"http://old/a.flv"});  // another quality
  EXPECT_EQ(sohu.Addresses.get(), tasks::AddressLines{"http://old/a.flv"});
  EXPECT_TRUE(started.isEmpty());
}

// "取消" ends the walk between pages: no task gets new addresses, and the rows the re-parse
// paused while they downloaded go on; an unattended run starts nothing else.
TEST_F(ReparseTest, CancelEndsTheWalkAndLeavesEveryTaskAsItWas) {
  session.album.AlbumType = "2";
  tasks::Rmusic& first = Task("http://site/p1");
  Task("http://site/p2");
  Task("http://site/p3");
  session.list.SetCell(2, tasks::TaskRow::StatusCell, tasks::status::kDownloading);
  answer = "<$>\n<U>http://new/1.flv\n<&>\n";
  bool cancel = false;
  services.cancelRequested = [&cancel] { return cancel; };
  services.fetchText = [&](const QString& address, QString* text) {
    requests << address;
    *text = answer;
    cancel = true;  // pressed while the first page was asked for
    return true;
  };

  ReparseCommand(session, {0, 1, 2}, services, false);

  EXPECT_EQ(requests.size(), 1);
  EXPECT_EQ(first.Addresses.get(), tasks::AddressLines{"http://old/a.flv"});
  EXPECT_EQ(startedRows, (QList<QList<int>>{{2}}));
}

// Pages are told apart whole: one whose address begins another's is asked for too.
TEST_F(ReparseTest, ACustomAlbumAsksForEveryPageWhole) {
  session.album.AlbumType = "2";
  Task("http://site/v/123");
  Task("http://site/v/12");
  ReparseCommand(session, {0, 1}, services);
  EXPECT_EQ(requests.size(), 2);
}

TEST_F(ReparseTest, TheSeriesCheckOnACustomAlbumOnlySaysSo) {
  session.album.AlbumType = "2";
  SeriesCheck(session, services);
  ASSERT_EQ(dialogs.Asked().size(), 1u);
  EXPECT_EQ(dialogs.Asked()[0].text, "抱歉,自定义专辑不支持剧集更新\r");
  EXPECT_TRUE(started.isEmpty());
  EXPECT_TRUE(session.timers.Timer1.isActive());

  session.album.AlbumType = "1";
  dialogs.Script(platform::DialogAnswer::No);
  SeriesCheck(session, services);
  EXPECT_EQ(dialogs.Asked().last().text, "确定要检查剧集更新吗?\r");
  EXPECT_TRUE(started.isEmpty());
  EXPECT_TRUE(session.timers.Timer1.isActive());
}

// A local album's addresses are the user's own: nothing is asked, nothing restarts.
TEST_F(ReparseTest, ALocalAlbumHasNothingToReparse) {
  session.localAlbum = service::LocalAlbum{"<R>a", "<R>a", "a", "本地文件: /a"};
  session.window.TntCheckBox3 = true;
  for (int i = 0; i < 6; ++i) Task("http://site/p").Status.set(tasks::status::kFailed);
  FailureWatch(session, services);
  ReparseCommand(session, {}, services);
  SeriesCheck(session, services);
  EXPECT_TRUE(requests.isEmpty());
  EXPECT_TRUE(balloons.isEmpty());
  EXPECT_TRUE(started.isEmpty());
  ASSERT_EQ(dialogs.Asked().size(), 2);
  EXPECT_EQ(dialogs.Asked()[0].title, "重新解析");
  EXPECT_TRUE(dialogs.Asked()[0].text.startsWith("本专辑来自本地文件或地址"));
  EXPECT_EQ(dialogs.Asked()[1].title, "追剧更新");
  EXPECT_TRUE(session.timers.Timer1.isActive());
}

TEST_F(ReparseTest, TheFailureWatchOffersReparseOnceForMoreThanFiveFailures) {
  session.window.TntCheckBox3 = true;
  for (int i = 0; i < 6; ++i) Task("http://site/p").Status.set(tasks::status::kFailed);
  session.table[5].Status.set(tasks::status::kStopped);
  FailureWatch(session, services);  // five failures
  EXPECT_TRUE(balloons.isEmpty());

  session.table[5].Status.set(tasks::status::kFailed);
  fetchSucceeds = false;  // no connection: the addresses are not to blame
  FailureWatch(session, services);
  EXPECT_TRUE(balloons.isEmpty());

  fetchSucceeds = true;
  // The probe runs the window's events: the watch's own timer fires inside it.
  const auto fetch = services.fetchText;
  services.fetchText = [&](const QString& address, QString* text) {
    FailureWatch(session, services);
    return fetch(address, text);
  };
  const qsizetype before = requests.size();
  FailureWatch(session, services);
  EXPECT_EQ(requests.size(), before + 1);
  EXPECT_EQ(balloons, QStringList{"好像有部分下载失败了"});
  EXPECT_EQ(requests.last(), "http://probe/");
  EXPECT_FALSE(session.timers.Timer4.isActive());
}

// The balloon promises a re-parse a minute later unless it is clicked.
TEST_F(ReparseTest, TheBalloonsMinuteEndsInAReparseUnlessClicked) {
  session.window.TntCheckBox3 = true;
  for (int i = 0; i < 6; ++i) Task("http://site/p").Status.set(tasks::status::kFailed);
  FailureWatch(session, services);
  FailureBalloonClicked(session);
  FailureCountdownTick(session, services);
  EXPECT_TRUE(started.isEmpty());
  EXPECT_FALSE(session.timers.Timer3.isActive());

  session.timers.Timer4.start();
  FailureWatch(session, services);
  FailureCountdownTick(session, services);
  // Without the question (nobody is there to answer), and the copy knows it came of this.
  EXPECT_EQ(started, QStringList{session.album.albumFolder + "dud00123.exe | myqorvi://dud00123/   high " +
                                 kAfterReparseOption});
  EXPECT_TRUE(dialogs.Asked().isEmpty());
}

// Unattended restarts are bounded: not without a tray (no balloon to click away), not again soon
// in a copy that one started, and not at all when the copy cannot start (this one stays).
TEST_F(ReparseTest, UnattendedRestartsHaveBounds) {
  session.window.TntCheckBox3 = true;
  for (int i = 0; i < 6; ++i) Task("http://site/p").Status.set(tasks::status::kFailed);

  trayShown = false;
  FailureWatch(session, services);
  FailureCountdownTick(session, services);
  EXPECT_EQ(balloons.size(), 1);
  EXPECT_TRUE(started.isEmpty());

  trayShown = true;
  session.timers.Timer4.start();
  session.automaticReparseQuietUntilMs = platform::AppClock().NowMs() + kQuietAfterAutomaticReparseMs;
  FailureWatch(session, services);
  FailureCountdownTick(session, services);
  EXPECT_EQ(balloons.size(), 1);
  EXPECT_TRUE(started.isEmpty());

  session.automaticReparseQuietUntilMs = 0;
  startSucceeds = false;
  FailureWatch(session, services);
  FailureCountdownTick(session, services);
  EXPECT_EQ(started.size(), 1);
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(session.timers.Timer1.isActive());
  EXPECT_EQ(session.log.rowCount(), 1);
}

// The album's quality comes from the service's answer: one that would end its argument early and
// hand the copy options of its own is refused, and this instance stays.
TEST_F(ReparseTest, AnAlbumValueThatWouldSplitTheRestartLineIsRefused) {
  session.album.AlbumQuality = "high\" --headless \"";
  dialogs.Script(platform::DialogAnswer::Yes);
  ReparseCommand(session, {}, services);
  EXPECT_TRUE(started.isEmpty());
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(session.timers.Timer1.isActive());
  EXPECT_EQ(session.log.rowCount(), 1);
}

// A custom album's unattended re-parse starts its checked rows that did not finish again.
TEST_F(ReparseTest, ACustomAlbumsUnattendedReparseStartsItsUnfinishedRowsAgain) {
  session.album.AlbumType = "2";
  session.window.TntCheckBox3 = true;
  for (int i = 0; i < 6; ++i) Task("http://site/p").Status.set(tasks::status::kFailed);
  for (int row = 0; row < 6; ++row) session.list.SetChecked(row, row != 2);
  session.list.SetCell(3, tasks::TaskRow::StatusCell, tasks::status::kFinished);

  FailureWatch(session, services);
  FailureCountdownTick(session, services);

  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(startedRows, QList<QList<int>>{(QList<int>{0, 1, 4, 5})});
  EXPECT_TRUE(started.isEmpty());
}

}  // namespace
