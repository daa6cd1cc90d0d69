/*
 * Drives the main window and its secondary windows through real widgets, checking both what they
 * show and what they write into the shared session. Most tests build a TTntForm1 on the fixture's
 * session and call OpenWith, which runs RunMainWindowCreation with stubbed services that yield an
 * album of three clips, then calls ApplyState before show so the widgets are built from the filled
 * session. Secondary windows are found as children of the main window after their button is
 * clicked. Dialog answers come from the fixture's scripted dialogs, which are scripted before the
 * action that asks, and Asked records every question in order.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "dispatch/plan_file.h"
#include "platform/clock.h"
#include "platform/dialog_service.h"
#include "shell/startup.h"
#include "shell/timer_work.h"
#include "support/shell_fixture.h"
#include "tasks/file_base.h"
#include "tasks/status_texts.h"
#include "windows/main_window.h"
#include "windows/merge_tool_window.h"
#include "windows/new_task_window.h"
#include "windows/plan_windows.h"
#include "windows/proxy_window.h"
#include "windows/reparse_window.h"
#include "windows/startup_window.h"

using namespace app;
using platform::DialogAnswer;

namespace {

class WindowTest : public ShellTest {
 protected:

  // Start-up without a network: fetchAlbum returns a minimal answer, and parseAnswer ignores it
  // and fills the table with three tasks from one source; ClipId is the title's first three
  // characters, so the two 第1集 tasks share an id and the 第2集 task has its own.
  static StartupServices TwoClips() {
    StartupServices services;
    services.fetchAlbum = [](Session&, StartupView&) -> std::optional<QString> {
      return QString("<R>海贼王</R>");
    };
    services.parseAnswer = [](const QString&, Session& s) {
      s.album.AlbumName = "海贼王";
      for (const char* title : {"第1集-0001", "第1集-0002", "第2集-0001"}) {
        auto task = std::make_unique<tasks::Rmusic>();
        task->Title.set(title);
        task->SourceName.set("优酷网");
        task->ClipId.set(QString(title).left(3));
        s.table.Append(std::move(task));
      }
    };
    return services;
  }

  // Start-up with two clips, then the window shows what it put into the state.
  void OpenWith(TTntForm1& window) {
    windows::TTntForm4 splash;
    // ApplyState comes only after start-up reports Running, so the widgets read a session that
    // start-up has finished filling.
    ASSERT_EQ(RunMainWindowCreation(session, splash, TwoClips()), StartupOutcome::Running);
    window.ApplyState();
    window.show();
  }

};

TEST_F(WindowTest, StartUpFillsTheSplashAndTheWindowShowsTheGroupedList) {
  windows::TTntForm4 splash;
  splash.show();
  TTntForm1 window(session, {});
  ASSERT_EQ(RunMainWindowCreation(session, splash, TwoClips()), StartupOutcome::Running);
  EXPECT_EQ(splash.TntLabel1->text(), "下载成功!正在初始化......");
  EXPECT_EQ(splash.TntLabel2->text(), "正在从服务器获取引用页设置......");
  // At the end of start-up the splash bar stands at its maximum and the splash is hidden.
  EXPECT_EQ(splash.TntProgressBar1->value(), splash.TntProgressBar1->maximum());
  EXPECT_FALSE(splash.isVisible());

  window.ApplyState();
  window.show();
  EXPECT_EQ(window.windowTitle(), "海贼王 - Vemlor Tesra v0.4.8.10 正式版");
  QTreeView* list = window.ListView1;
  // The designed widths, in proportion to the list's width.
  const int widths[] = {75, 150, 125, 100, 100, 75, 100, 100};
  // Each column gets its designed width scaled by viewport width over 900, with integer division:
  // for a 1800-pixel viewport, column 1 is 150*1800/900 = 300. Column 8 is checked only by its
  // header.
  for (int column = 0; column < 8; ++column)
    EXPECT_EQ(list->columnWidth(column), widths[column] * list->viewport()->width() / 900);
  EXPECT_EQ(list->model()->headerData(8, Qt::Horizontal).toString(), "状态");

  const QModelIndex firstGroup = list->model()->index(0, 0);
  // The three tasks fall into two top-level groups named "<source> - <episode>"; the first group
  // holds the two 第1集 tasks and starts expanded, and its first child reads "1" with a checkbox
  // that starts checked.
  EXPECT_EQ(list->model()->rowCount(), 2);
  EXPECT_EQ(firstGroup.data().toString(), "优酷网 - 第1集");
  EXPECT_TRUE(list->isExpanded(firstGroup));
  const QModelIndex firstRow = list->model()->index(0, 0, firstGroup);
  EXPECT_EQ(firstRow.data().toString(), "1");
  EXPECT_EQ(firstRow.data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(firstRow.flags() & Qt::ItemIsUserCheckable);
}

TEST_F(WindowTest, ThePlanButtonOpensThePlanWindowAndItsConfirmationArmsThePlan) {
  TTntForm1 window(session, {});
  OpenWith(window);
  // The folder is created first because confirming the plan writes plan.ini into it, which is read
  // back below.
  QDir().mkpath(session.album.albumFolder);
  window.TntBitBtn14->click();
  auto* plan = window.findChild<windows::TTntForm15*>();
  ASSERT_TRUE(plan);
  ASSERT_TRUE(plan->isVisible());
  EXPECT_TRUE(plan->TntRadioButton1->isChecked());
  EXPECT_EQ(plan->TntComboBox1->currentText(), "08:00");
  EXPECT_EQ(plan->TntComboBox1->count(), 49);  // the half hours and one empty entry

  plan->TntRadioButton2->setChecked(true);
  // A date one day ahead keeps the planned moment in the future whatever the time when the test
  // runs.
  plan->DateTimePicker1->setDate(QDate::currentDate().addDays(1));
  plan->TntButton1->click();
  EXPECT_FALSE(plan->isVisible());
  EXPECT_TRUE(session.plan.active);
  // With TntRadioButton2 chosen, the saved plan's action key is allstart.
  EXPECT_EQ(dispatch::ReadPlan(session.album.albumFolder + "plan.ini")->something, "allstart");
}

// "取消" runs nothing; "立即执行" runs the planned start at once; both stop the countdown.
TEST_F(WindowTest, ThePlanCountdownCancelsOrActsAtOnce) {
  TTntForm1 window(session, {});
  OpenWith(window);
  auto* countdown = window.findChild<windows::TTntForm16*>();
  ASSERT_TRUE(countdown);
  session.plan.actionName = "全部开始";
  session.plan.actionKey = "allstart";
  session.DownloadsStarted = false;

  countdown->Start();
  // Invoking timeout directly runs one tick synchronously, so the label drops from 30 to 29
  // seconds without a real second passing.
  QMetaObject::invokeMethod(&countdown->Timer1, "timeout", Qt::DirectConnection);  // one second
  EXPECT_EQ(countdown->TntLabel1->text(), "系统将在29秒内执行 \"全部开始\" 操作");
  countdown->TntButton2->click();
  EXPECT_FALSE(countdown->Timer1.isActive());
  EXPECT_FALSE(session.DownloadsStarted);
  // Cancelling puts countdown back at 30, so the next Start begins from the full count.
  EXPECT_EQ(session.plan.countdown, 30);

  countdown->Start();
  // Pressing TntButton1 right after Start, before any tick, runs the action at once; with key
  // allstart it sets DownloadsStarted.
  countdown->TntButton1->click();
  EXPECT_FALSE(countdown->Timer1.isActive());
  EXPECT_FALSE(countdown->isVisible());
  EXPECT_TRUE(session.DownloadsStarted);
}

TEST_F(WindowTest, TheMergeToolOpensWithTheFinishedFilesOrSaysItsJoinersAreMissing) {
  TTntForm1 window(session, {});
  OpenWith(window);
  // First click: neither joiner is in the tool folder, so the tool window is created but stays
  // hidden and a message is asked instead.
  window.TntBitBtn13->click();
  auto* tool = window.findChild<windows::TTntForm8*>();
  ASSERT_TRUE(tool);
  EXPECT_FALSE(tool->isVisible());
  ASSERT_FALSE(dialogs.Asked().isEmpty());
  EXPECT_TRUE(dialogs.Asked().last().text.startsWith("没有找到合并组件,请访问"));

  // Both joiners are placed, and the first task is marked finished with an .flv file named from
  // its FileBase, so the second click lists exactly that file with extension flv.
  WriteFile(session.toolFolder + "flvjoin.exe");
  WriteFile(session.toolFolder + "mp4join.exe");
  session.table[0].Status.set(tasks::status::kFinished);
  WriteFile(session.album.albumFolder + tasks::BaseNameOf(session.table[0].FileBase.get()) + ".flv");
  window.TntBitBtn13->click();
  EXPECT_TRUE(tool->isVisible());
  ASSERT_EQ(tool->ListView1->topLevelItemCount(), 1);
  EXPECT_EQ(tool->ListView1->topLevelItem(0)->text(4), "flv");
  EXPECT_EQ(tool->TntListView1->topLevelItemCount(), 0);
  // The output folder defaults to a 合并 subfolder of the album folder.
  EXPECT_EQ(tool->TntEdit1->text(), session.album.albumFolder + "合并/");
  EXPECT_EQ(tool->Label2->text(), "准备就绪...");
  EXPECT_EQ(tool->TntPageControl2->currentIndex(), 0);
}

// "代理设置" opens the proxy window; unchecking "禁用代理设置" opens its fields.
TEST_F(WindowTest, TheProxyButtonOpensTheProxyWindow) {
  TTntForm1 window(session, {});
  OpenWith(window);
  window.TntBitBtn11->click();
  auto* proxy = window.findChild<windows::TTntForm6*>();
  ASSERT_TRUE(proxy);
  EXPECT_TRUE(proxy->isVisible());
  EXPECT_EQ(proxy->windowTitle(), "代理设置");
  EXPECT_TRUE(proxy->TntCheckBox1->isChecked());
  EXPECT_FALSE(proxy->TntEdit1->isEnabled());
  proxy->TntCheckBox1->click();
  EXPECT_TRUE(proxy->TntEdit1->isEnabled());
  // Switching to another window and back keeps what was typed.
  proxy->TntEdit1->setText("10.0.0.9");
  // Sending WindowActivate directly reproduces a return to the window without a window manager;
  // the typed address must still be there afterwards.
  QEvent activated(QEvent::WindowActivate);
  QApplication::sendEvent(proxy, &activated);
  EXPECT_EQ(proxy->TntEdit1->text(), "10.0.0.9");
  proxy->TntButton2->click();
  EXPECT_FALSE(proxy->isVisible());
}

TEST_F(WindowTest, ControlsReachTheStateAndBack) {
  TTntForm1 window(session, {});
  OpenWith(window);

  QTest::mouseClick(window.TntBitBtn19, Qt::LeftButton);
  EXPECT_TRUE(window.TntPanel2->isVisible());
  EXPECT_EQ(window.TntBitBtn19->text(), "隐藏更多设置");
  QTest::mouseClick(window.TntCheckBox9, Qt::LeftButton);  // merging off: delete switch off too
  EXPECT_FALSE(window.TntCheckBox8->isEnabled());
  EXPECT_FALSE(session.window.TntCheckBox9);
  // activated is emitted by hand as a user's choice would emit it, since setCurrentIndex alone
  // does not emit it; index 1 gives a limit of 10000000.
  window.TntComboBox1->activated(1);
  EXPECT_EQ(session.controls.SpeedLimit, 10000000);
  window.SpinEdit2->setValue(4);
  EXPECT_EQ(session.bufferSetting, 4);

  // SelectedRows lists task indices, so after selecting every row, group rows included, it yields
  // the three tasks 0, 1, 2.
  window.ListView1->selectAll();
  EXPECT_EQ(window.SelectedRows(), (QList<int>{0, 1, 2}));
  QTest::mouseClick(window.TntBitBtn9, Qt::LeftButton);  // "取消" unchecks the selection
  EXPECT_FALSE(session.list.Row(2).checked);
  QTest::keyClick(window.ListView1, Qt::Key_Delete);  // asks before deleting
  EXPECT_EQ(dialogs.Asked().last().title, "删除任务");
}

// What the ticks and commands read changes with the control, not at close.
TEST_F(WindowTest, OptionsHoldFromTheMomentTheyChange) {
  TTntForm1 window(session, {});
  OpenWith(window);
  window.SpinEdit1->setValue(2);
  EXPECT_EQ(session.window.SpinEdit1, 2);
  // Each pair ties a checkbox to the session field it updates on click; the loop flips each once
  // and compares against that field's own prior value, so the test holds whatever default each
  // starts with.
  const std::pair<QCheckBox*, bool*> options[] = {
      {window.TntCheckBox5, &session.window.TntCheckBox5},
      {window.TntCheckBox4, &session.window.TntCheckBox4},
      {window.TntCheckBox1, &session.window.TntCheckBox1},
      {window.TntCheckBox10, &session.window.TntCheckBox10},
      {window.TntCheckBox12, &session.window.TntCheckBox12}};
  for (const auto& [box, field] : options) {
    const bool before = *field;
    box->click();
    EXPECT_EQ(*field, !before) << box->text().toStdString();
  }
  // closeFileCheck is read with load and must equal the window field right after the toggle above,
  // not only when the window closes.
  EXPECT_EQ(session.controls.closeFileCheck.load(), session.window.TntCheckBox10);
}

// Ctrl+A selects a field's text where the focus is in one, else every row.
TEST_F(WindowTest, CtrlASelectsTheFieldsTextOrEveryRow) {
  TTntForm1 window(session, {});
  OpenWith(window);
  // In a line edit Ctrl+A selects the field's text and leaves the list's selection empty; the spin
  // box below behaves the same.
  QTest::keyClick(window.TntEdit1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(window.SelectedRows().isEmpty());
  EXPECT_EQ(window.TntEdit1->selectedText(), window.TntEdit1->text());
  QTest::keyClick(window.SpinEdit1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(window.SelectedRows().isEmpty());

  // A checkbox has no text to select, so Ctrl+A falls through to the list and selects all three
  // tasks.
  QTest::keyClick(window.TntCheckBox9, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(window.SelectedRows(), (QList<int>{0, 1, 2}));
}

// The list's columns fit its width at the default size ("状态" in view) and widen with the window.
TEST_F(WindowTest, TheColumnsFitTheListAndStretchWithTheWindow) {
  TTntForm1 window(session, {});
  OpenWith(window);
  const auto columnsWidth = [&window] {
    int sum = 0;
    for (int column = 0; column < window.ListView1->header()->count(); ++column)
      sum += window.ListView1->columnWidth(column);
    return sum;
  };
  for (const int width : {1024, 1600}) {
    SCOPED_TRACE(width);
    window.resize(width, 600);
    // processEvents lets the resize reach the list and its column fitting before any width is
    // read.
    QCoreApplication::processEvents();
    const int viewport = window.ListView1->viewport()->width();
    EXPECT_EQ(columnsWidth(), viewport);
    // More than 40 pixels keeps the status column readable at both window widths.
    EXPECT_GT(window.ListView1->columnWidth(tasks::TaskListModel::ColStatus), 40);
  }
  EXPECT_GT(window.ListView1->columnWidth(0), 75);  // wider than designed at 1600
}

// Selected rows keep a strong background and white text, so they stay readable.
TEST_F(WindowTest, SelectedRowsStayReadable) {
  TTntForm1 window(session, {});
  OpenWith(window);
  QTreeView* list = window.ListView1;
  list->selectAll();
  // Column 1 of the first task under the first group, a cell that holds text.
  const QModelIndex row = list->model()->index(0, 1, list->model()->index(0, 0));
  const QRect cell = list->visualRect(row);
  ASSERT_TRUE(cell.isValid());
  const QImage picture = list->viewport()->grab(cell).toImage();
  int background = 0, white = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      // The selection colour is counted by exact match and near-white text by lightness above 240;
      // more than half of the cell must be the selection colour.
      if (pixel == QColor("#3D7DD8")) ++background;
      if (pixel.lightness() > 240) ++white;
    }
  EXPECT_GT(background, picture.width() * picture.height() / 2);
  EXPECT_GT(white, 0);  // the text
}

// At the list's left edge the scroll bar's handle, the darker part, stands at its left end.
TEST_F(WindowTest, TheListsScrollBarShowsWhereTheListIs) {
  TTntForm1 window(session, {});
  OpenWith(window);
  window.resize(700, 500);
  QTest::qWait(50);
  window.ListView1->setColumnWidth(1, 2000);  // widened by hand past the list's width
  QTest::qWait(50);
  QScrollBar* bar = window.ListView1->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  ASSERT_EQ(bar->value(), 0);
  // Samples the bar's lightness at a fraction of its width along the middle row: at value 0 the
  // left sample is darker than the right one, and at the maximum the reverse holds.
  const auto lightness = [bar](double at) {
    const QImage picture = bar->grab().toImage();
    return picture.pixelColor(static_cast<int>(picture.width() * at), picture.height() / 2).lightness();
  };
  EXPECT_LT(lightness(0.1), lightness(0.9));
  bar->setValue(bar->maximum());
  EXPECT_GT(lightness(0.1), lightness(0.9));
}

// The status bar shows the whole limit text, whatever its length.
TEST_F(WindowTest, TheStatusBarShowsItsTextsWhole) {
  TTntForm1 window(session, {});
  OpenWith(window);
  session.status.panel2 = "当前限速:10000K/S   瞬间速度: 195.31 KB/s   |";
  // With a zero interval Timer5 fires on the next pass of the event loop, which the 50 ms wait
  // provides, copying panel2 into the label.
  session.timers.Timer5.start(0);
  QTest::qWait(50);
  QLabel* panel = window.statusPanels[2];
  EXPECT_EQ(panel->text(), session.status.panel2);
  // The label must be at least as wide as the text's advance, so nothing is elided or cut off.
  EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()));
}

TEST_F(WindowTest, ClosingAsksThenSavesAndStopsTheTimers) {
  TTntForm1 window(session, {});
  OpenWith(window);
  session.window.TntCheckBox4 = true;

  // The scripted No refuses the exit question, so the close is ignored and Timer1 keeps running;
  // the second close, answered Yes, hides the window and stops Timer1.
  dialogs.Script(DialogAnswer::No);
  window.close();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(session.timers.Timer1.isActive());

  dialogs.Script(DialogAnswer::Yes);
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(session.timers.Timer1.isActive());
  // Exactly two questions, one per close, the second titled 退出.
  ASSERT_EQ(dialogs.Asked().size(), 2);
  EXPECT_EQ(dialogs.Asked()[1].title, "退出");
}

// The new task dialog shows what start-up found and stays open on a refused folder.
TEST_F(WindowTest, TheNewTaskDialogKeepsARefusedFolderOpenAndStartsOnAGoodOne) {
  TTntForm1 window(session, {});
  OpenWith(window);
  // A program file exists at programPath before the dialog starts, since a start copies that file
  // into the album folder, as the local-album test checks.
  session.programPath = testing_support::SandboxHome() + "tesra";
  WriteFile(session.programPath, "program");
  int starts = 0;
  windows::TTntForm13 dialog(session, [&starts] { ++starts; });
  QSignalSpy started(&dialog, &windows::TTntForm13::Started);
  dialog.show();
  EXPECT_EQ(dialog.TntEdit1->text(), session.window.TntEdit1);
  EXPECT_TRUE(dialog.TntCheckBox4->isChecked());

  // A folder name containing # is refused: the dialog stays open, its start button stays enabled
  // and Started is not emitted.
  dialog.TntEdit1->setText(testing_support::SandboxHome() + "bad#folder/");
  QTest::mouseClick(dialog.TntButton2, Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.TntButton2->isEnabled());
  EXPECT_EQ(started.count(), 0);

  dialog.TntEdit1->setText(testing_support::SandboxHome() + "good/");
  dialog.TntCheckBox3->setChecked(true);
  QTest::mouseClick(dialog.TntButton2, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(started.count(), 1);
  EXPECT_EQ(starts, 1);
  // The accepted folder is written back to the session's TntEdit1 field.
  EXPECT_EQ(session.window.TntEdit1, testing_support::SandboxHome() + "good/");
}

// Our windows are no dialogs, yet Enter presses their default button (or the focused one) and Esc
// closes them as their close box does.
TEST_F(WindowTest, EnterPressesTheDefaultButtonAndEscCloses) {
  TTntForm1 window(session, {});
  OpenWith(window);
  windows::TTntForm13 dialog(session, [] {});
  dialog.show();
  // Return in the line edit must click TntButton2, the default button.
  QSignalSpy started(dialog.TntButton2, &QPushButton::clicked);
  QTest::keyClick(dialog.TntEdit1, Qt::Key_Return);
  EXPECT_EQ(started.count(), 1);
  // Shown again because the start that Return triggered can hide the dialog.
  dialog.show();
  QTest::keyClick(dialog.TntCheckBox3, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());

  window.TntBitBtn11->click();
  auto* proxy = window.findChild<windows::TTntForm6*>();
  ASSERT_TRUE(proxy);
  QSignalSpy saved(proxy->TntButton1, &QPushButton::clicked);
  QSignalSpy closedByButton(proxy->TntButton2, &QPushButton::clicked);
  proxy->TntButton2->setFocus();
  // Keypad Enter arrives as Key_Enter, a different key from Return, and acts on the focused button
  // rather than the default one.
  QTest::keyClick(proxy->TntButton2, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(closedByButton.count(), 1);  // the focused button, not the default one
  EXPECT_EQ(saved.count(), 0);
  proxy->show();
  QTest::keyClick(proxy, Qt::Key_Escape);
  EXPECT_FALSE(proxy->isVisible());
}

// Secondary windows open centred over the main window, wherever it stands.
TEST_F(WindowTest, SecondaryWindowsOpenCentredOverTheMainWindow) {
  TTntForm1 window(session, {});
  OpenWith(window);
  window.move(40, 30);
  window.TntBitBtn11->click();
  auto* proxy = window.findChild<windows::TTntForm6*>();
  ASSERT_TRUE(proxy);
  // Frame centres are compared; a Manhattan distance of at most 8 pixels allows for frame
  // rounding.
  const QPoint offset = proxy->frameGeometry().center() - window.frameGeometry().center();
  EXPECT_LE(offset.manhattanLength(), 8) << offset.x() << "," << offset.y();  // a corner is hundreds away
}

// A second start of the open album brings its window back, from the tray too.
TEST_F(WindowTest, ASecondStartOfTheAlbumBringsTheWindowBack) {
  TTntForm1 window(session, {});
  OpenWith(window);
  // The window's session holds the name for album 123; a second SingleInstance claiming the same
  // name fails, and the holder then shows its hidden window.
  ASSERT_TRUE(session.albumInstance.Claim(AlbumInstanceName("123"), "front"));
  window.hide();
  platform::SingleInstance second;
  EXPECT_FALSE(second.Claim(AlbumInstanceName("123"), "front"));
  EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isVisible(); }, 5000));
}

// A title bar holds one line: the folder chooser's prompt comes without its line breaks.
TEST_F(WindowTest, TheFolderChoosersTitleIsOneLine) {
  TTntForm1 window(session, {});
  OpenWith(window);
  windows::TTntForm13 dialog(session, [] {});
  dialog.show();
  QString title;
  // The folder chooser is modal and blocks inside click, so a zero-delay timer queued beforehand
  // runs within its modal loop, reads its title and closes it.
  QTimer::singleShot(0, [&title] {
    if (QWidget* chooser = QApplication::activeModalWidget()) {
      title = chooser->windowTitle();
      chooser->close();
    }
  });
  dialog.TntButton1->click();
  EXPECT_EQ(title, "请选择保存下载视频文件的目录： 注意:不要直接下载视频到移动磁盘");
}

// The re-parse window's "取消" asks the walk to stop; a new showing starts without it.
TEST_F(WindowTest, TheReparseWindowsCancelIsHeard) {
  windows::TTntForm14 progress;
  // ShowWith clears the cancel request, so a cancel from an earlier showing does not stop the next
  // walk.
  progress.ShowWith(3, "正在暂停所有任务......");
  EXPECT_FALSE(progress.CancelRequested());
  QTest::mouseClick(progress.TntButton1, Qt::LeftButton);
  EXPECT_TRUE(progress.CancelRequested());
  progress.ShowWith(3, "again");
  EXPECT_FALSE(progress.CancelRequested());
}

// A local album's first visit in the window: "开始" keeps its answer beside the program copy, which
// reopens the album in its own folder with the list as it was left.
TEST_F(WindowTest, ALocalAlbumsFirstVisitLeavesACopyThatReopensIt) {
  // The album is named 窗口专辑 both in the file name and in its first line, and the folder checked
  // below carries that name; two clip blocks follow.
  const QByteArray answer =
      "\xEF\xBB\xBF<R>窗口专辑\r\n<$>\r\n<X>1\r\n<N>甲\r\n<U>http://127.0.0.1:9/a.mp4\r\n<&>\r\n"
      "<$>\r\n<X>2\r\n<N>乙\r\n<U>http://127.0.0.1:9/b.mp4\r\n<&>\r\n";
  const QString file = testing_support::SandboxHome() + "窗口专辑.txt";
  WriteFile(file, answer);
  session.programPath = testing_support::SandboxHome() + "bin/tesra";
  WriteFile(session.programPath, "program");
  // The answer file as the only argument makes start-up read the album locally and ask for the new
  // task dialog, since the album has no folder yet.
  session.arguments = {file};
  windows::TTntForm4 splash;
  TTntForm1 window(session, {});
  ASSERT_EQ(RunMainWindowCreation(session, splash, ProgramStartupServices()), StartupOutcome::Running);
  window.ApplyState();
  window.show();
  ASSERT_TRUE(session.openNewTaskDialog);
  ASSERT_EQ(session.list.RowCount(), 2);
  const QString album = session.window.TntEdit1 + "窗口专辑/";
  windows::TTntForm13 dialog(session, [] {});
  dialog.show();
  // Starting writes the answer as album.dxq and copies the program as dud000.exe into the album
  // folder.
  dialog.TntButton2->click();
  EXPECT_EQ(ReadFile(album + "album.dxq"), answer);
  EXPECT_EQ(ReadFile(album + "dud000.exe"), "program");
  // The second row is unchecked and saved at once, so the reopening has a changed state to
  // restore.
  session.list.SetChecked(1, false);
  SaveListStateNow(session);
  // Releasing the instance lets the second start below claim the album as it would after the
  // window closed.
  session.albumInstance.Release();  // the window closed

  // A fresh session with only locale, tool folder and the copied program's path: start-up finds
  // the album from the program's own folder, opens without the dialog and restores the saved
  // checks.
  Session again;
  again.localeId = session.localeId;
  again.toolFolder = session.toolFolder;
  again.programPath = album + "dud000.exe";
  ASSERT_EQ(RunMainWindowCreation(again, splash, ProgramStartupServices()), StartupOutcome::Running);
  EXPECT_FALSE(again.openNewTaskDialog);
  EXPECT_EQ(again.album.albumFolder, album);
  ASSERT_EQ(again.list.RowCount(), 2);
  EXPECT_TRUE(again.list.Row(0).checked);
  EXPECT_FALSE(again.list.Row(1).checked);
}

TEST_F(WindowTest, SplashCancelEndsOnlyWhenConfirmed) {
  windows::TTntForm4 splash;
  QSignalSpy cancelled(&splash, &windows::TTntForm4::CancelConfirmed);
  // Answered No, the click emits nothing; answered Yes, the same click emits CancelConfirmed once,
  // and both clicks ask the same question.
  dialogs.Script(DialogAnswer::No);
  QTest::mouseClick(splash.TntButton1, Qt::LeftButton);
  EXPECT_EQ(cancelled.count(), 0);
  dialogs.Script(DialogAnswer::Yes);
  QTest::mouseClick(splash.TntButton1, Qt::LeftButton);
  EXPECT_EQ(cancelled.count(), 1);
  EXPECT_EQ(dialogs.Asked().first().text, "确定要关闭Vemlor下载器吗?");
  EXPECT_EQ(dialogs.Asked().first().title, "退出");
}

}  // namespace
