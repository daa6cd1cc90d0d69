/*
 * Tests BuildTaskList, which turns a task table and the files in the album folder into list rows.
 * The fixture adds tasks from one source with a clip id and page address, and gives each a file
 * base with id and source. It can also write files and a UTF-16 list state file into a sandboxed
 * album folder. Build() passes the grouping switch, a locale and a shared group counter, and
 * returns whether a list state file was found. Cases cover segment names, file states and sizes,
 * stored totals, check marks, merged files, grouping and deleted tasks.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/sandbox.h"
#include "tasks/build_task_list.h"
#include "tasks/file_base.h"
#include "tasks/list_files.h"

using namespace tasks;

namespace {

// By default a clip has no segment number and clip id 501, so most tests share one clip and one
// group.
struct Clip {
  const char* title;
  qint32 segmentNo = kNoSegmentNo;
  const char* clipId = "501";
  const char* page = "http://127.0.0.1/v/501";
};

class BuildListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("LANG", "zh_CN.UTF-8");
    album.albumFolder = testing_support::SandboxHome() + "FDownload/专辑/";
    QDir().mkpath(album.albumFolder);
  }

  void AddTasks(std::initializer_list<Clip> clips) {
    for (const Clip& clip : clips) {
      auto task = std::make_unique<Rmusic>();
      task->Title.set(QString::fromUtf8(clip.title));
      task->SourceName.set("优酷网");
      task->ClipId.set(clip.clipId);
      task->PageUrl.set(clip.page);
      task->SegmentNo = clip.segmentNo;
      Rmusic& added = table.Append(std::move(task));
      // Both switches on give the id-prefixed file base that the file names written below
      // (501.source-title) rely on.
      added.FileBase.set(ComposeFileBase(added, true, true));
    }
  }

  void WriteInAlbum(const QString& name, const QByteArray& content) {
    // Parent folders are made from the name, so names such as 合并/... land in a subfolder.
    QDir().mkpath((album.albumFolder + name).section('/', 0, -2));
    QFile file(album.albumFolder + name);
    file.open(QIODevice::WriteOnly);
    file.write(content);
  }

  // The list state as the program writes it: UTF-16 little-endian with mark, CR LF line ends.
  void WriteListState(const QStringList& lines) {
    QByteArray bytes("\xFF\xFE");
    for (const QString& line : lines) {
      const QString withEnd = line + "\r\n";
      // The string's UTF-16 code units are copied raw, two bytes each, after the mark.
      bytes.append(reinterpret_cast<const char*>(withEnd.utf16()), withEnd.size() * 2);
    }
    WriteInAlbum(kListStateFile, bytes);
  }

  // Defaults are grouping on and locale 2052, the locale whose merge folder is 合并/.
  bool Build(bool grouping = true, int locale = 2052) {
    return BuildTaskList(table, album, list, {grouping, locale, &counter});
  }

  QString Cell(int row, TaskRow::Cell cell) const { return list.Row(row).cells[cell]; }

  TaskTable table;
  AlbumValues album;
  TaskListModel list;
  // The same counter goes into every build, so group ids keep rising across rebuilds in one test.
  int counter = kFirstGroupCounter;
};

TEST_F(BuildListTest, GroupedNamesShowTheSegmentNumber) {
  AddTasks({{"a-0001", kNoSegmentNo}, {"a-0002", 12}, {"a-0003", 10001}, {"a-0004", 0}});
  Build(true);
  // In grouped view the name shows the segment number in four digits. No segment number shows as
  // 0001, and both 10001 and 0 show as 0000.
  EXPECT_EQ(Cell(0, TaskRow::Name), "第0001段");
  EXPECT_EQ(Cell(1, TaskRow::Name), "第0012段");
  EXPECT_EQ(Cell(2, TaskRow::Name), "第0000段");
  EXPECT_EQ(Cell(3, TaskRow::Name), "第0000段");
  // The caption is the task id plus one, and rows keep table order.
  EXPECT_EQ(list.Row(1).caption, "2");
  EXPECT_EQ(list.TaskIdOfRow(3), 3);
}

TEST_F(BuildListTest, UngroupedNamesShowTheTitleAndEveryRowStartsStopped) {
  AddTasks({{"第一集-0001"}});
  EXPECT_FALSE(Build(false));  // no list state file
  EXPECT_EQ(Cell(0, TaskRow::Name), "第一集-0001");
  EXPECT_EQ(Cell(0, TaskRow::Source), "优酷网");
  EXPECT_EQ(Cell(0, TaskRow::Size), "未知");
  EXPECT_EQ(Cell(0, TaskRow::DoneCell), "0B");
  EXPECT_EQ(Cell(0, TaskRow::Percent), "0%");
  EXPECT_EQ(Cell(0, TaskRow::Speed), "0.00K/s");
  EXPECT_EQ(Cell(0, TaskRow::Remaining), "");
  EXPECT_EQ(Cell(0, TaskRow::StatusCell), "停止");
  EXPECT_EQ(list.Row(0).iconIndex, 0);
  EXPECT_TRUE(list.Row(0).checked);
  EXPECT_TRUE(table[0].Ext.get().isEmpty());
}

TEST_F(BuildListTest, FinishedFileWithATemporaryFileBesideIt) {
  AddTasks({{"a-0001"}});
  // A finished .flv of 2048 bytes sits beside a temporary .mp4.bc of 1536 bytes. The row counts as
  // finished, yet its size (1.50 KB) and extension come from the temporary file.
  WriteInAlbum("501.优酷网-a-0001.flv", QByteArray(2048, 'f'));
  WriteInAlbum("501.优酷网-a-0001.mp4.bc", QByteArray(1536, 'm'));
  Build();
  EXPECT_EQ(Cell(0, TaskRow::StatusCell), "下载完毕");
  EXPECT_EQ(table[0].Status.get(), "下载完毕");
  EXPECT_EQ(Cell(0, TaskRow::Size), "1.50 KB");
  EXPECT_EQ(Cell(0, TaskRow::DoneCell), "1.50 KB");
  EXPECT_EQ(Cell(0, TaskRow::Percent), "100%");
  EXPECT_EQ(list.Row(0).iconIndex, 1);
  EXPECT_EQ(table[0].Ext.get(), ".mp4");
}

TEST_F(BuildListTest, StoredTotalsGiveTruncatedPercentAndUnknownOtherwise) {
  AddTasks({{"a-0001"}, {"a-0002"}, {"a-0003"}, {"a-0004"}, {"a-0005"}});
  WriteInAlbum("501.优酷网-a-0001.flv.bc", QByteArray(300, 'x'));
  WriteInAlbum("501.优酷网-a-0002.flv.bc", QByteArray(999, 'x'));
  // Percent is done over total, cut down: 300 of 1000 gives 30 and 999 of 1000 gives 99, not 100.
  // The lines -1, blank and abc give no total, so TotalSize is -1 and the size is unknown.
  WriteListState({"1000", "1000", "-1", " ", "abc"});
  EXPECT_TRUE(Build());
  EXPECT_EQ(Cell(0, TaskRow::Percent), "30%");
  EXPECT_EQ(Cell(0, TaskRow::Size), "1000B");
  EXPECT_EQ(Cell(0, TaskRow::DoneCell), "300B");
  EXPECT_EQ(table[0].TotalSize, 1000);
  EXPECT_EQ(table[0].Ext.get(), ".flv");
  EXPECT_EQ(Cell(1, TaskRow::Percent), "99%");
  for (int row : {2, 3, 4}) {
    EXPECT_EQ(Cell(row, TaskRow::Size), "未知") << row;
    EXPECT_EQ(Cell(row, TaskRow::Percent), "0%") << row;
    EXPECT_EQ(table[row].TotalSize, -1) << row;
  }
  // The line count equals the row count: exactly the non-blank lines are checked.
  const bool expectedChecks[] = {true, true, true, false, true};
  for (int row = 0; row < 5; ++row) EXPECT_EQ(list.Row(row).checked, expectedChecks[row]) << row;
}

TEST_F(BuildListTest, ShortListStateChecksTheRowsBeyondItsEnd) {
  AddTasks({{"a-0001"}, {"a-0002"}, {"a-0003"}});
  // Rows past the last line of the list state are checked. The blank first line unchecks row 0,
  // and "500" keeps row 1 checked.
  WriteListState({" ", "500"});
  Build();
  EXPECT_FALSE(list.Row(0).checked);
  EXPECT_TRUE(list.Row(1).checked);
  EXPECT_TRUE(list.Row(2).checked);
  EXPECT_EQ(Cell(2, TaskRow::Size), "未知");
}

TEST_F(BuildListTest, BlankListStateTurnsListMemoryOffButStillDecidesCheckMarks) {
  AddTasks({{"a-0001"}, {"a-0002"}});
  WriteListState({" "});
  WriteInAlbum("合并/501.优酷网-a.mp4", "merged");
  // Build still reports a list state found. Row 1 stays checked even though clip a has a merged
  // file, because it lies past the single line.
  EXPECT_TRUE(Build());
  EXPECT_FALSE(list.Row(0).checked);
  EXPECT_TRUE(list.Row(1).checked);
}

TEST_F(BuildListTest, WithoutListStateMergedClipsStartUnchecked) {
  AddTasks({{"a-0001"}, {"a-0002"}, {"b-0001", kNoSegmentNo, "502"}});
  WriteInAlbum("合并/501.优酷网-a.mp4", "merged");
  WriteInAlbum("Merge/502.优酷网-b.flv", "merged elsewhere");
  // Without a list state, segments of a clip whose merged file sits in the locale's merge folder
  // start unchecked: 合并/ for 2052 and Merge/ for 1033.
  Build(true, 2052);
  EXPECT_FALSE(list.Row(0).checked);
  EXPECT_FALSE(list.Row(1).checked);
  EXPECT_TRUE(list.Row(2).checked);  // "Merge/" is the folder of other locales only

  TaskListModel english;
  BuildTaskList(table, album, english, {true, 1033, &counter});
  EXPECT_TRUE(english.Row(0).checked);
  EXPECT_FALSE(english.Row(2).checked);
}

TEST_F(BuildListTest, SegmentsOfOneClipShareAGroupOnlyWhenGrouping) {
  AddTasks({{"第1集-0001"}, {"第1集-0002"}, {"第2集-0001", kNoSegmentNo, "502"}});
  Build(true);
  EXPECT_TRUE(list.GroupView());
  EXPECT_EQ(list.GroupIds(), (QList<int>{135001, 135002}));
  EXPECT_EQ(list.Row(0).groupId, 135001);
  EXPECT_EQ(list.Row(1).groupId, 135001);
  EXPECT_EQ(list.Row(2).groupId, 135002);
  // A group header is the source and the clip title with its numbering suffix cut off.
  EXPECT_EQ(list.GroupHeader(135001), "优酷网 - 第1集");
  // The view shows the groups with their rows below them.
  ASSERT_EQ(list.rowCount(), 2);
  EXPECT_EQ(list.rowCount(list.index(0, 0)), 2);
  EXPECT_EQ(list.data(list.index(0, 0)).toString(), "优酷网 - 第1集");
  EXPECT_EQ(list.data(list.index(1, 1, list.index(0, 0))).toString(), "第0001段");

  TaskListModel flat;
  BuildTaskList(table, album, flat, {false, 2052, &counter});
  EXPECT_FALSE(flat.GroupView());
  // The counter is never reset: a rebuild goes on counting, and without grouping the suffix
  // stays in the key, so every segment gets its own group.
  EXPECT_EQ(flat.GroupIds(), (QList<int>{135003, 135004, 135005}));
  EXPECT_EQ(flat.rowCount(), 3);
}

TEST_F(BuildListTest, NumberingVariantsAreCutFromTheGroupName) {
  // "-0" seven or eight characters from the end: eight characters go, the last three stay.
  AddTasks({{"clip-0001"}, {"abc-0001xyz"}, {"ab-00123xyz"}, {"-0x"}});
  Build(true);
  // The plain suffix -0001 is dropped whole.
  EXPECT_EQ(list.GroupHeader(list.Row(0).groupId), "优酷网 - clip");
  EXPECT_EQ(list.GroupHeader(list.Row(1).groupId), "优酷网 - abcxyz");
  EXPECT_EQ(list.GroupHeader(list.Row(2).groupId), "优酷网 - ab-xyz");
  EXPECT_EQ(list.GroupHeader(list.Row(3).groupId), "优酷网 - -0x");  // too short to cut
}

TEST_F(BuildListTest, DeletedTasksKeepTheirRowsOutsideEveryGroup) {
  AddTasks({{"a-0001"}, {"a-0002"}, {"a-0003"}});
  // With a delete list whose lines are 1 and 1, task 1 alone is marked deleted. Its row keeps
  // group id 0 and is left out of the group view, while tasks 0 and 2 still share a group.
  WriteInAlbum(kDeleteListFile, "1\r\n1\r\n");
  Build(true);
  ASSERT_EQ(list.RowCount(), 3);
  EXPECT_EQ(list.Row(1).groupId, 0);
  EXPECT_EQ(Cell(1, TaskRow::StatusCell), "删除");
  EXPECT_EQ(table[1].Status.get(), "删除");
  EXPECT_EQ(list.rowCount(list.index(0, 0)), 2);  // hidden in group view
  EXPECT_EQ(list.Row(2).groupId, list.Row(0).groupId);
}

TEST_F(BuildListTest, CheckingARowThroughTheViewReachesTheRow) {
  AddTasks({{"a-0001"}, {"a-0002"}});
  Build(true);
  // The second child of the first group maps back to flat row 1. Unchecking it through setData
  // changes that row, and the change reads back through IndexOfRow.
  const QModelIndex second = list.index(1, 0, list.index(0, 0));
  EXPECT_EQ(list.RowOfIndex(second), 1);
  ASSERT_TRUE(list.setData(second, Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(list.Row(1).checked);
  EXPECT_EQ(list.data(list.IndexOfRow(1), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

}  // namespace
