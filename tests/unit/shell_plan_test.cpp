// Plans and the automatic shutdown: the plan file, the plan tick's two parts and both countdowns.
#include <QDir>

#include "dispatch/plan_file.h"
#include "platform/ini_profile.h"
#include "platform/power_off.h"
#include "shell/plan_tick.h"
#include "support/shell_fixture.h"
#include "tasks/status_texts.h"

using namespace app;

namespace {

// Records the power-off requests; answers with the refusal it was given.
class RecordingPowerOff : public platform::PowerOff {
 public:
  QString Request() override {
    ++requests;
    return refusal;
  }
  int requests = 0;
  QString refusal;
};

const QDateTime kNow(QDate(2026, 12, 13), QTime(10, 15, 30));

class PlanTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseAlbum();
    QDir().mkpath(session.album.albumFolder);
    platform::SetSystemPowerOff(&powerOff);
    services.now = [this] { return now; };
    services.showPlanCountdown = [this] { ++planCountdowns; };
    services.startShutdownCountdown = [this] { ++shutdownCountdowns; };
    services.playSound = [this](const QString& path) { sounds << path; };
    services.showFinishedTray = [this] { ++finishedTrays; };
    services.runMergeCheck = [this] { ++mergeChecks; };
  }
  void TearDown() override { platform::SetSystemPowerOff(nullptr); }

  QString PlanPath() const { return session.album.albumFolder + "plan.ini"; }
  dispatch::PlanConfirmation Confirm(dispatch::PlanChoice choice, const QString& time,
                                     const QDate& date = kNow.date()) {
    return dispatch::ConfirmPlan(PlanPath(), choice, date, time, kNow);
  }
  // A task and its row, as the list memory saves them.
  void AddRow(const QString& status, bool checked) {
    tasks::Rmusic& task = session.table.Append(std::make_unique<tasks::Rmusic>());
    tasks::TaskRow row;
    row.caption = QString::number(task.Id + 1);
    row.cells[tasks::TaskRow::StatusCell] = status;
    row.checked = checked;
    session.list.AppendRow(row);
  }
  // The plan countdown's ticks until its action ran; the labels it showed on the way.
  int TicksUntilAction(QStringList* labels) {
    int ticks = 0;
    bool ran = false;
    while (!ran && ticks < 100) {
      ++ticks;
      PlanWindowTick(session, [labels](const QString& text) { *labels << text; }, [] {},
                     [&ran] { ran = true; }, [] {});
    }
    return ticks;
  }

  RecordingPowerOff powerOff;
  PlanTickServices services;
  QDateTime now = kNow;
  int planCountdowns = 0;
  int shutdownCountdowns = 0;
  int finishedTrays = 0;
  int mergeChecks = 0;
  QStringList sounds;
};

TEST_F(PlanTest, ThePlanWindowRefusesWhatIsNoTimeOrNotInTheFuture) {
  struct Case {
    const char* time;
    QDate date;
    const char* message;  // empty: accepted
  };
  const char* badFormat = "日期格式不合法,请重新输入";
  const Case cases[] = {
      {"10:15", kNow.date(), "不能输入已经过去的时间"},  // the current minute
      {"10:16", kNow.date(), ""},
      {"9:00", kNow.date().addDays(1), ""},
      {"24:00", kNow.date(), badFormat},
      {"10:60", kNow.date(), badFormat},
      {"10", kNow.date(), badFormat},
      {"1:2:3", kNow.date(), badFormat},
      {"ab:cd", kNow.date(), badFormat},
      {"", kNow.date(), badFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const dispatch::PlanConfirmation result = Confirm(dispatch::PlanChoice::AllStart, c.time, c.date);
    EXPECT_EQ(result.message.left(qstrlen(c.message) ? 11 : 0),
              QString::fromUtf8(c.message).left(11));
    EXPECT_EQ(result.closeWindow, QByteArray(c.message).isEmpty());
    EXPECT_EQ(result.active, QByteArray(c.message).isEmpty());
  }
}

// ISO dates are written; the locale's short dates of older files still read, never as 1926.
TEST_F(PlanTest, PlanDatesAreIsoAndOlderShortDatesStillRead) {
  EXPECT_EQ(dispatch::PlanDateText(QDate(2026, 12, 13)), "2026-12-13");
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(dispatch::DateFromPlanText("12/13/26"), QDate(2026, 12, 13));
  EXPECT_EQ(dispatch::DateFromPlanText(" 2026-12-13 "), QDate(2026, 12, 13));
  QLocale::setDefault(before);
}

TEST_F(PlanTest, APlanIsWrittenAndNoneEmptiesItsFourKeys) {
  ASSERT_TRUE(Confirm(dispatch::PlanChoice::Shutdown, "10:16").active);
  std::optional<dispatch::Plan> plan = dispatch::ReadPlan(PlanPath());
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->something, "shutdown");
  EXPECT_EQ(plan->myhms, "10:16");
  EXPECT_EQ(plan->mytime.toLongLong(),
            dispatch::LocalEpochSeconds(QDateTime(kNow.date(), QTime(10, 16))));
  EXPECT_EQ(dispatch::DateFromPlanText(plan->mydate), kNow.date());

  const dispatch::PlanConfirmation none = Confirm(dispatch::PlanChoice::None, "garbage");
  EXPECT_TRUE(none.closeWindow);
  EXPECT_FALSE(none.active);
  const platform::IniProfile ini(PlanPath());
  for (const char* key : {"something", "mytime", "mydate", "myhms"}) {
    EXPECT_TRUE(ini.HasKey("set", key)) << key;
    EXPECT_EQ(ini.Read("set", key, "missing"), "") << key;
  }
}

// Set for the next minute, the plan fires at the first tick more than a second into it; a plan
// from an earlier run, never confirmed in this one, stays still.
TEST_F(PlanTest, AnActivePlanFiresOnceItsMinuteHasBegun) {
  ASSERT_TRUE(Confirm(dispatch::PlanChoice::AllStart, "10:16").active);
  PlanTick(session, services);
  EXPECT_EQ(planCountdowns, 0);  // inactive: not confirmed in this run

  session.plan.active = true;
  now = QDateTime(kNow.date(), QTime(10, 16, 0));
  PlanTick(session, services);
  EXPECT_EQ(planCountdowns, 0);
  now = QDateTime(kNow.date(), QTime(10, 16, 1));
  PlanTick(session, services);
  EXPECT_EQ(planCountdowns, 1);
  EXPECT_FALSE(session.plan.active);
  EXPECT_EQ(session.plan.actionName, "全部开始");
  PlanTick(session, services);
  EXPECT_EQ(planCountdowns, 1);

  ASSERT_TRUE(Confirm(dispatch::PlanChoice::Shutdown, "10:17").active);
  session.plan.active = true;
  session.window.TntCheckBox1 = false;
  now = QDateTime(kNow.date(), QTime(10, 17, 5));
  PlanTick(session, services);
  EXPECT_EQ(shutdownCountdowns, 1);
}

TEST_F(PlanTest, ThePlanCountdownShows29FirstAndActsAfter31Ticks) {
  session.plan.actionName = "全部开始";
  session.plan.actionKey = "allstart";
  QStringList labels;
  EXPECT_EQ(TicksUntilAction(&labels), 31);
  ASSERT_FALSE(labels.isEmpty());
  EXPECT_EQ(labels.first(), "系统将在29秒内执行 \"全部开始\" 操作");
  EXPECT_EQ(labels.last(), "系统将在0秒内执行 \"全部开始\" 操作");
  EXPECT_EQ(session.plan.countdown, 30);  // ready for the next plan
}

TEST_F(PlanTest, TheAllFinishedSoundPlaysOnceAndOnlyWhenEveryRowFinished) {
  session.window.TntCheckBox7 = true;
  session.DownloadsStarted = true;
  AddRow(tasks::status::kFinished, true);
  AddRow(tasks::status::kFailed, false);
  PlanTick(session, services);
  EXPECT_TRUE(sounds.isEmpty());  // a row never finished

  session.list.SetCell(1, tasks::TaskRow::StatusCell, tasks::status::kCompleted);
  PlanTick(session, services);
  PlanTick(session, services);
  EXPECT_EQ(sounds, QStringList{session.installFolder + "allsuccess.wav"});
  EXPECT_EQ(finishedTrays, 3);  // a finished row shows the finished picture every tick
}

TEST_F(PlanTest, TheShutdownCountdownStartsOnceNothingCheckedIsLeftAndNoMergeRuns) {
  session.window.TntCheckBox1 = true;
  AddRow(tasks::status::kWaiting, false);
  AddRow(tasks::status::kStopped, true);
  session.merge.batchRunning = true;
  PlanTick(session, services);
  EXPECT_EQ(shutdownCountdowns, 0);

  session.merge.batchRunning = false;
  PlanTick(session, services);  // no download was started in this run
  EXPECT_EQ(mergeChecks, 1);
  EXPECT_EQ(shutdownCountdowns, 1);
  EXPECT_FALSE(session.window.TntCheckBox1);

  session.window.TntCheckBox1 = true;
  AddRow(tasks::status::kPaused, true);
  PlanTick(session, services);
  EXPECT_EQ(shutdownCountdowns, 1);  // a checked row is still to do
}

TEST_F(PlanTest, TheShutdownWindowWaitsForMergingAndThenPowersOff) {
  QString label;
  int closes = 0;
  int terminations = 0;
  const ShutdownWindowView view{[&label](const QString& text) { label = text; },
                                [&closes] { ++closes; }, [&terminations] { ++terminations; }};
  StartShutdownCountdown(session, [] {});

  session.merge.mergeRunning = true;
  for (int i = 0; i < 40; ++i) ShutdownWindowTick(session, view);
  EXPECT_EQ(label, "正在等待合并完成......");
  EXPECT_EQ(session.plan.shutdownCountdown, 30);

  session.merge.mergeRunning = false;
  session.merge.batchRunning = true;  // a batch began: the window makes way and comes back later
  ShutdownWindowTick(session, view);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(session.window.TntCheckBox1);
  EXPECT_EQ(powerOff.requests, 0);

  session.merge.batchRunning = false;
  StartShutdownCountdown(session, [] {});
  powerOff.refusal = "org.freedesktop.DBus.Error.AccessDenied: not allowed";
  for (int i = 0; i < 30; ++i) ShutdownWindowTick(session, view);
  EXPECT_EQ(label, "系统将在0秒后自动关机");
  EXPECT_EQ(powerOff.requests, 0);
  ShutdownWindowTick(session, view);
  EXPECT_EQ(powerOff.requests, 1);
  EXPECT_EQ(terminations, 1);
  ASSERT_FALSE(session.log.Entries().empty());
  EXPECT_EQ(session.log.Entries().back().message,
            "系统拒绝了关机请求: org.freedesktop.DBus.Error.AccessDenied: not allowed");
}

}  // namespace
