// File bases of an album's tasks: safe, short enough, and one file per task.
#include <gtest/gtest.h>

#include <QSet>
#include <memory>

#include "platform/locale_codepage.h"
#include "tasks/file_base.h"

namespace {

// Inputs for one task: the clip id, the source name and the title that the file base is built
// from.
struct Record {
  QString clipId;
  QString source;
  QString title;
};

// Appends one Rmusic per record in list order, so a task's position in the table matches its
// record's position in the list.
tasks::TaskTable TableOf(const QList<Record>& records) {
  tasks::TaskTable table;
  for (const Record& r : records) {
    auto task = std::make_unique<tasks::Rmusic>();
    task->ClipId.set(r.clipId);
    task->SourceName.set(r.source);
    task->Title.set(r.title);
    table.Append(std::move(task));
  }
  return table;
}

// Assigns bases over the whole table in one call, so clashes between records can be seen, then
// reads each task's FileBase back in table order.
QStringList BasesOf(const QList<Record>& records, bool withId = true, bool withSource = true) {
  tasks::TaskTable table = TableOf(records);
  tasks::AssignFileBases(table, withId, withSource);
  QStringList bases;
  for (qint32 id = 0; id < table.Count(); ++id) bases << table[id].FileBase.get();
  return bases;
}

// Path separators turn into "_", and a title of ".." or "." becomes "__" or "_". This way no base
// can name a parent folder or the album folder itself.
TEST(FileBaseTest, NamesStayInTheAlbumFolder) {
  const QStringList bases = BasesOf({{"../../victim", "优酷网", "x-0001"},
                                     {"a/b", "", "t/u-0001"},  // an empty source keeps its "."
                                     {"", "", ".."},
                                     {"", "", "."}});
  EXPECT_EQ(bases, (QStringList{".._.._victim.优酷网-x-0001", "a_b.-t_u-0001", "__", "_"}));
}

// The title is cut to make room, but its "-000N" ending is kept after the cut.
TEST(FileBaseTest, ALongTitleIsCutBeforeItsSegmentNumber) {
  const QString title = QString(100, QChar(0x4E2D));  // 300 bytes of UTF-8
  const QStringList bases =
      BasesOf({{"9001", "优酷网", title + "-0001"}, {"9001", "优酷网", title + "-0002"}});
  ASSERT_EQ(bases.size(), 2);
  // The two bases still differ after the cut, because only the segment number tells them apart.
  EXPECT_NE(bases[0], bases[1]);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(bases[i].startsWith("9001.优酷网-中"));
    EXPECT_TRUE(bases[i].endsWith(QString("中-000%1").arg(i + 1)));
    // The length limit applies to the base in its code page 936 form, measured as UTF-8, plus
    // kEndingRoom for the file's ending.
    EXPECT_LE(platform::Form936(bases[i]).toUtf8().size() + tasks::kEndingRoom, 255);
    // Both bases strip to the same text, so the cut length does not depend on the segment number.
    EXPECT_EQ(tasks::StrippedBase(bases[0]), tasks::StrippedBase(bases[1]));
  }
}

// Records that would share a file get copy numbers in table order, the same on every run.
TEST(FileBaseTest, RecordsThatWouldShareAFileGetCopyNumbers) {
  const QList<Record> records = {
      {"1", "优酷网", "同名-0001"},
      {"1", "优酷网", "同名-0001"},
      {"1", "优酷网", "同名-0001"},
      {"", "", QString::fromUtf8("猫😀-0001")},
      {"", "", QString::fromUtf8("猫😺-0001")},  // the code page lacks both: both read "猫?"
      {"", "", "无编号"},
      {"", "", "无编号"},
      {"", "", "无编号.mp4"},  // its files would be the first one's: "无编号" + ".mp4.bc"
  };
  // With no id and no source, the base is the title alone, so titles that are the same clash
  // directly.
  const QStringList bases = BasesOf(records, false, false);
  // A second run gives the same list, so copy numbers depend only on table order.
  EXPECT_EQ(bases, BasesOf(records, false, false));
  EXPECT_EQ(bases[0], "同名-0001");
  EXPECT_EQ(bases[1], "同名 (2)-0001");
  EXPECT_EQ(bases[2], "同名 (3)-0001");
  // The two titles differ only in characters the code page lacks, so the second one clashes and
  // gets " (2)". A copy number goes before the segment ending.
  EXPECT_EQ(bases[4], QString::fromUtf8("猫😺 (2)-0001"));
  // A title with no segment number gets its copy number at the very end.
  EXPECT_EQ(bases[6], "无编号 (2)");
  // It gets "(3)", not "(2)", because it clashes with the "无编号" group and continues that group's
  // count.
  EXPECT_EQ(bases[7], "无编号.mp4 (3)");
  // Every base maps to its own file name, so no two tasks write the same file.
  QSet<QString> files;
  for (const QString& base : bases) files.insert(tasks::BaseNameOf(base));
  EXPECT_EQ(files.size(), bases.size());
}

TEST(FileBaseTest, ACopyNumberSurvivesTheCut) {
  const QString title = QString(100, QChar(0x4E2D)) + "-0001";
  const QStringList bases = BasesOf({{"", "", title}, {"", "", title}}, false, false);
  // Even when the title is cut to make room, the " (2)" copy number is kept before "-0001".
  EXPECT_TRUE(bases[1].endsWith("中 (2)-0001"));
  EXPECT_NE(tasks::BaseNameOf(bases[0]), tasks::BaseNameOf(bases[1]));
}

}  // namespace
