/*
 * Holds three windows that share the session. TTntForm15 edits the album's plan file, reading it
 * in Open and writing it through dispatch::ConfirmPlan. TTntForm16 counts down to a planned start
 * or pause of everything, and TTntForm12 counts down to shutdown. Both countdowns tick once a
 * second and hand each tick to the shell logic, which updates their label and calls back to
 * finish, act or terminate.
 */
#include "windows/plan_windows.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QVBoxLayout>

#include "dispatch/plan_file.h"
#include "platform/dialog_service.h"
#include "shell/plan_tick.h"
#include "windows/window_keys.h"
#include "windows/window_placement.h"

namespace windows {
namespace {

// One second, the tick of both countdowns.
constexpr int kTickMs = 1000;

// Lists every half hour of the day as zero-padded "HH:MM", from "00:00" (minute 0) to "23:30"
// (minute 1410); for example, 90 minutes becomes "01:30". An empty entry is appended last, giving
// 49 items.
QStringList HalfHours() {
  QStringList times;
  for (int minutes = 0; minutes < 24 * 60; minutes += 30)
    times << QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar('0')).arg(minutes % 60, 2, 10, QChar('0'));
  return times << QString();
}

}  // namespace

TTntForm15::TTntForm15(app::Session& session, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      session_(session) {
  setWindowTitle("设置计划任务");
  setFixedSize(438, 348);
  auto* actions = new QGroupBox("设置计划任务", this);
  actions->setGeometry(16, 12, 406, 150);
  auto* actionRows = new QVBoxLayout(actions);
  TntRadioButton1 = new QRadioButton("无");
  TntRadioButton2 = new QRadioButton("开始全部任务");
  TntRadioButton3 = new QRadioButton("暂停全部任务");
  TntRadioButton4 = new QRadioButton("关机");
  // The group makes the four actions exclusive, so exactly one is checked at a time, starting with
  // "无".
  auto* group = new QButtonGroup(this);
  for (QRadioButton* button : {TntRadioButton1, TntRadioButton2, TntRadioButton3, TntRadioButton4}) {
    group->addButton(button);
    actionRows->addWidget(button);
  }
  TntRadioButton1->setChecked(true);
  auto* moment = new QGroupBox("设置计划时间", this);
  moment->setGeometry(16, 172, 406, 110);
  auto* momentRows = new QVBoxLayout(moment);
  DateTimePicker1 = new QDateEdit;
  DateTimePicker1->setCalendarPopup(true);
  DateTimePicker1->setToolTip("日期的格式取自系统的区域设置(Linux上在系统设置的\"区域与语言\"中)");
  TntComboBox1 = new QComboBox;
  // Editable so a time other than the half hours can be typed; Confirm reads currentText, not the
  // selected item.
  TntComboBox1->setEditable(true);
  TntComboBox1->addItems(HalfHours());
  momentRows->addWidget(DateTimePicker1);
  momentRows->addWidget(TntComboBox1);
  TntButton1 = new QPushButton("确定", this);
  TntButton1->setGeometry(236, 298, 86, 30);
  TntButton2 = new QPushButton("取消", this);
  TntButton2->setGeometry(336, 298, 86, 30);
  connect(TntButton1, &QPushButton::clicked, this, &TTntForm15::Confirm);
  connect(TntButton2, &QPushButton::clicked, this, &QWidget::close);
  BindEnterAndEscape(this, TntButton1);
}

void TTntForm15::Open() {
  const std::optional<dispatch::Plan> plan =
      dispatch::ReadPlan(session_.album.albumFolder + dispatch::kPlanFileName);
  // If the plan file cannot be read, an error is shown and the window stays hidden.
  if (!plan) {
    platform::Inform(dispatch::kPlanFileError, dispatch::kPlanFileErrorTitle);
    return;
  }
  switch (dispatch::ChoiceOf(plan->something)) {
    case dispatch::PlanChoice::None: TntRadioButton1->setChecked(true); break;
    case dispatch::PlanChoice::AllStart: TntRadioButton2->setChecked(true); break;
    case dispatch::PlanChoice::AllPause: TntRadioButton3->setChecked(true); break;
    case dispatch::PlanChoice::Shutdown: TntRadioButton4->setChecked(true); break;
  }
  // Only a non-blank time counts as an existing plan; otherwise the date and time fall back to
  // today and "08:00".
  const bool planned = !plan->myhms.trimmed().isEmpty();
  const QDate date = planned ? dispatch::DateFromPlanText(plan->mydate) : QDate();
  // Also falls back to today when the stored date text does not give a valid date.
  DateTimePicker1->setDate(date.isValid() ? date : QDate::currentDate());
  TntComboBox1->setEditText(planned ? plan->myhms : QStringLiteral("08:00"));
  CentreOn(this, parentWidget());
  show();
  raise();
}

void TTntForm15::Confirm() {
  dispatch::PlanChoice choice = dispatch::PlanChoice::None;
  // Checked in order, with later matches winning, though the button group allows only one; if none
  // matches, the choice stays PlanChoice::None.
  if (TntRadioButton2->isChecked()) choice = dispatch::PlanChoice::AllStart;
  if (TntRadioButton3->isChecked()) choice = dispatch::PlanChoice::AllPause;
  if (TntRadioButton4->isChecked()) choice = dispatch::PlanChoice::Shutdown;
  const dispatch::PlanConfirmation result = dispatch::ConfirmPlan(
      session_.album.albumFolder + dispatch::kPlanFileName, choice, DateTimePicker1->date(),
      TntComboBox1->currentText(), QDateTime::currentDateTime());
  // A message may come with either outcome, so it is shown before deciding whether the window
  // stays open.
  if (!result.message.isEmpty()) platform::Inform(result.message, result.title);
  if (!result.closeWindow) return;
  // The session's active flag changes only when the plan was accepted and the window closes.
  session_.plan.active = result.active;
  close();
}

TTntForm16::TTntForm16(app::Session& session, std::function<void()> startAll,
                       std::function<void()> pauseAll, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      session_(session),
      startAll_(std::move(startAll)),
      pauseAll_(std::move(pauseAll)) {
  setWindowTitle("计划任务");
  resize(443, 239);
  auto* rows = new QVBoxLayout(this);
  TntLabel1 = new QLabel;
  TntLabel1->setAlignment(Qt::AlignCenter);
  rows->addWidget(TntLabel1, 1);
  auto* buttons = new QHBoxLayout;
  TntButton1 = new QPushButton("立即执行");
  TntButton2 = new QPushButton("取消");
  buttons->addStretch();
  buttons->addWidget(TntButton1);
  buttons->addWidget(TntButton2);
  rows->addLayout(buttons);
  Timer1.setInterval(kTickMs);
  // Each tick lets app::PlanWindowTick set the label, run startAll_ or pauseAll_, and call Finish
  // when the countdown is over.
  connect(&Timer1, &QTimer::timeout, this, [this] {
    app::PlanWindowTick(session_, [this](const QString& text) { TntLabel1->setText(text); },
                        [this] { Finish(); }, startAll_, pauseAll_);
  });
  connect(TntButton1, &QPushButton::clicked, this, [this] {
    // Runs the action at once; any other action key only ends the countdown.
    if (session_.plan.actionKey == "allstart") startAll_();
    if (session_.plan.actionKey == "allpause") pauseAll_();
    Finish();
  });
  connect(TntButton2, &QPushButton::clicked, this, &TTntForm16::Finish);
  // Enter takes the safe way out of a countdown, not the action.
  BindEnterAndEscape(this, TntButton2);
}

void TTntForm16::Start() {
  TntLabel1->clear();
  Timer1.start();
  CentreOn(this, parentWidget());
  show();
  raise();
}

void TTntForm16::Finish() {
  Timer1.stop();
  // Resets the countdown so the next Start counts from the full length again.
  session_.plan.countdown = dispatch::kCountdownSeconds;
  close();
}

TTntForm12::TTntForm12(app::Session& session, std::function<void()> terminate, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      session_(session) {
  setWindowTitle("Vemlor自动关机");
  setFixedSize(392, 139);
  TntLabel1 = new QLabel("计划的下载任务已经全部完成", this);
  TntLabel1->setGeometry(24, 18, 344, 24);
  TntLabel2 = new QLabel("系统将在X秒后自动关机", this);
  TntLabel2->setGeometry(24, 50, 344, 24);
  TntButton1 = new QPushButton("取消关机", this);
  TntButton1->setGeometry(282, 92, 92, 30);
  Timer1.setInterval(kTickMs);
  // terminate is moved into the lambda, which keeps it for as long as the connection lives; each
  // tick passes the label setter, close and terminate to app::ShutdownWindowTick.
  connect(&Timer1, &QTimer::timeout, this, [this, terminate = std::move(terminate)] {
    app::ShutdownWindowTick(session_, {[this](const QString& text) { TntLabel2->setText(text); },
                                       [this] { close(); }, terminate});
  });
  connect(TntButton1, &QPushButton::clicked, this, &QWidget::close);
  BindEnterAndEscape(this, TntButton1);
}

void TTntForm12::Start() {
  TntLabel2->clear();
  Timer1.start();
  // Placed with no parent widget given, unlike the other windows here.
  CentreOn(this, nullptr);
  show();
  raise();
}

void TTntForm12::closeEvent(QCloseEvent* event) {
  // Every way of closing, "取消关机" or the title bar, stops the timer so no further tick runs, and
  // reports the close to the session.
  Timer1.stop();
  app::ShutdownWindowClosed(session_);
  event->accept();
}

}  // namespace windows
