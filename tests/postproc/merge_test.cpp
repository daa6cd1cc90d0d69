// The merge pass with the real joiners over real segment files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/locale_codepage.h"
#include "postproc/merge_attempt.h"
#include "postproc/merge_names.h"
#include "postproc/tbing.h"
#include "tasks/status_texts.h"
#include "tasks/task_table.h"

namespace {

QString DemoMedia(const QString& path) {
  return qEnvironmentVariable("TESRA_SOURCE_DIR") + "/tools/maker-service/demo/media/" + path;
}

qint64 SizeOf(const QString& path) { return QFileInfo(path).size(); }

void InstallProgram(const QString& from, const QString& to) {
  QFile::remove(to);
  ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
  QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner);
}

// A "key=value" line of the joiner salts the build made.
QByteArray BuildValue(const QByteArray& key) {
  QFile file(JOINER_SALTS_INI);
  if (!file.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.startsWith(key + '=')) return line.mid(key.size() + 1).trimmed();
  return {};
}

void WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

class MergeTest : public ::testing::Test {
 protected:
  MergeTest() {
    UseAlbumFolder(root.path() + "/album/");
    setup.toolFolder = root.path() + "/tools/";
    QDir().mkpath(setup.toolFolder);
    InstallProgram(FLVJOIN_EXE, setup.toolFolder + "flvjoin.exe");
    InstallProgram(MP4JOIN_EXE, setup.toolFolder + "mp4join.exe");
    setup.flvjoinSalt = BuildValue("flvjoin_salt");
    setup.mp4joinSalt = BuildValue("mp4join_salt");
    setup.localeId = 2052;
    window.showStatus = [this](const QString& text) { statuses << text; };
    window.uncheckGroup = [this](const QString& group) { unchecked << group; };
  }

  void UseAlbumFolder(const QString& folder) {
    setup.albumFolder = folder;
    QDir().mkpath(folder);
  }

  // A segment of clip `clip` whose file (when `media` names one) is a demo segment.
  tasks::Rmusic& Segment(const QString& clip, const QString& base, const char* ext,
                         const char* media = nullptr,
                         const QString& status = tasks::status::kFinished) {
    tasks::Rmusic& task = table.Append(std::make_unique<tasks::Rmusic>());
    task.ClipId.set(clip);
    task.FileBase.set(base);
    task.Title.set(base);
    task.SourceName.set("优酷网");
    task.Ext.set(ext);
    task.Status.set(status);
    if (media) QFile::copy(DemoMedia(media), setup.albumFolder + base + ext);
    return task;
  }

  void MergePass() {
    postproc::Tbing pass(table, setup, window, flags);
    pass.MergeAll();
    EXPECT_FALSE(flags.mergeRunning);
    EXPECT_FALSE(flags.batchRunning);
  }

  QString Merged(const QString& name) const {
    return postproc::MergeFolder(setup, postproc::Attempt::First) + name;
  }

  QTemporaryDir root;
  postproc::MergeSetup setup;
  postproc::MergeWindow window;
  postproc::MergeFlags flags;
  tasks::TaskTable table;
  QStringList statuses;
  QStringList unchecked;
};

TEST_F(MergeTest, FinishedSegmentsAreJoinedAndTheirSourcesGo) {
  flags.deleteSources = true;
  Segment("9001", "第一集-0001", ".flv", "youku/9001-0001.flv");
  Segment("9001", "第一集-0002", ".flv", "youku/9001-0002.flv");
  Segment("9002", "第二集-0001", ".mp4", "bilibili/9002-0001.mp4");
  Segment("9002", "第二集-0002", ".mp4", "bilibili/9002-0002.mp4");
  const qint64 flvInputs = SizeOf(DemoMedia("youku/9001-0001.flv")) + SizeOf(DemoMedia("youku/9001-0002.flv"));

  MergePass();

  EXPECT_GT(SizeOf(Merged("第一集.flv")), flvInputs * 7 / 10);
  EXPECT_GT(SizeOf(Merged("第二集.mp4")), 0);
  EXPECT_TRUE(QDir(setup.albumFolder).entryList({"*.flv", "*.mp4"}, QDir::Files).isEmpty());
  EXPECT_EQ(unchecked, (QStringList{"9001", "9002"}));
  EXPECT_EQ(statuses, (QStringList{"正在自动合并......第一集.flv", "", "正在自动合并......第二集.mp4", ""}));

  // The batch of the last group, as the joiner received it.
  QFile batch(setup.toolFolder + "tbing.bat");
  ASSERT_TRUE(batch.open(QIODevice::ReadOnly));
  const QString text = platform::FromAnsi(batch.readAll());  // written in the system code page
  const QString a = setup.albumFolder + "第二集-0001.mp4", b = setup.albumFolder + "第二集-0002.mp4";
  const QRegularExpression expected(
      "^chcp 936\r\n\"" + QRegularExpression::escape(setup.toolFolder + "mp4join.exe") + "\"  \"" +
      QRegularExpression::escape(Merged("第二集.mp4")) + "\"   \"" + QRegularExpression::escape(a) +
      "\"   \"" + QRegularExpression::escape(b) + "\"   -r (\\d+) -d ([0-9a-f]{32})\r\n$");
  const QRegularExpressionMatch match = expected.match(text);
  ASSERT_TRUE(match.hasMatch()) << text.toStdString();
  EXPECT_EQ(match.captured(2).toLatin1(),
            postproc::JoinerDigest(SizeOf(DemoMedia("bilibili/9002-0001.mp4")), match.captured(1).toInt(),
                                   setup.mp4joinSalt));
}

// A group waits for every segment; a clip of one segment is never joined.
TEST_F(MergeTest, GroupsThatAreNotReadyStayAsTheyAre) {
  struct Case {
    const char* name;
    QString secondStatus;  // empty: no second segment
  };
  const Case cases[] = {
      {"a segment still downloading", tasks::status::kDownloading},
      {"a segment just completed, not yet shown finished", tasks::status::kCompleted},
      {"a single segment", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table = tasks::TaskTable();
    Segment("9001", "第一集-0001", ".flv", "youku/9001-0001.flv");
    if (!c.secondStatus.isEmpty())
      Segment("9001", "第一集-0002", ".flv", "youku/9001-0002.flv", c.secondStatus);

    MergePass();

    EXPECT_FALSE(QFileInfo::exists(Merged("第一集.flv")));
    EXPECT_TRUE(QFileInfo::exists(setup.albumFolder + "第一集-0001.flv"));
  }
}

TEST_F(MergeTest, AGroupMergedBeforeRunsNoBatch) {
  flags.deleteSources = true;
  Segment("9001", "第一集-0001", ".flv", "youku/9001-0001.flv");
  Segment("9001", "第一集-0002", ".flv", "youku/9001-0002.flv");
  QDir().mkpath(Merged(""));
  WriteText(Merged("第一集.flv"), "joined before");

  MergePass();

  EXPECT_FALSE(QFileInfo::exists(setup.toolFolder + "tbing.bat"));
  EXPECT_FALSE(QFileInfo::exists(setup.albumFolder + "第一集-0001.flv"));
  EXPECT_EQ(unchecked, QStringList{"9001"});
}

// An output that holds less than 70 % of its inputs is no merge: both attempts fail, the segments
// stay, and the implausible output goes so that the next pass tries again.
TEST_F(MergeTest, AnImplausibleOutputFailsBothAttemptsAndIsTriedAgain) {
  flags.deleteSources = true;
  WriteText(setup.toolFolder + "flvjoin.exe",
            "#!/bin/sh\n"
            "echo run >> \"$(dirname \"$0\")/runs\"\n"
            "out=$1; shift; total=0\n"
            "for f in \"$@\"; do [ \"$f\" = -r ] && break; total=$((total + $(stat -c %s \"$f\"))); done\n"
            "head -c $((total * 6 / 10)) /dev/zero > \"$out\"\n");
  Segment("9001", "第一集-0001", ".flv", "youku/9001-0001.flv");
  Segment("9001", "第一集-0002", ".flv", "youku/9001-0002.flv");

  MergePass();
  MergePass();

  QFile runs(setup.toolFolder + "runs");
  ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
  EXPECT_EQ(runs.readAll().count('\n'), 4);  // two attempts on each pass
  EXPECT_TRUE(QFileInfo::exists(setup.albumFolder + "第一集-0002.flv"));
  EXPECT_FALSE(QFileInfo::exists(Merged("第一集.flv")));
  EXPECT_FALSE(QFileInfo::exists(setup.albumFolder + "Merge/第一集.flv"));
  EXPECT_TRUE(unchecked.isEmpty());
}

// Another locale: the batch names only ASCII stand-ins, and every file has its own name after.
TEST_F(MergeTest, OnAnotherLocaleSafeNamesAreUsedAndUndone) {
  setup.localeId = 1033;
  Segment("9001", "第一集-0001", ".flv", "youku/9001-0001.flv");
  Segment("9001", "第一集-0002", ".flv", "youku/9001-0002.flv");

  MergePass();

  EXPECT_GT(SizeOf(setup.albumFolder + "Merge/第一集.flv"), 0);
  EXPECT_EQ(QDir(setup.albumFolder).entryList({"*.flv"}, QDir::Files),
            (QStringList{"第一集-0001.flv", "第一集-0002.flv"}));
  QFile batch(setup.toolFolder + "tbing.bat");
  ASSERT_TRUE(batch.open(QIODevice::ReadOnly));
  for (const char c : batch.readAll()) EXPECT_EQ(c & 0x80, 0) << "a byte outside ASCII";
  EXPECT_TRUE(QDir(setup.albumFolder + "Merge").entryList({"*.flv"}, QDir::Files) ==
              QStringList{"第一集.flv"});
}

TEST_F(MergeTest, TheSubtitleFollowsTheMergedFile) {
  flags.deleteSources = true;
  Segment("9001", "第一集-0001", ".flv", "youku/9001-0001.flv");
  Segment("9001", "第一集-0002", ".flv", "youku/9001-0002.flv");
  WriteText(setup.albumFolder + "第一集.srt", "1\n00:00:00,000 --> 00:00:01,000\n字幕\n");

  MergePass();

  EXPECT_TRUE(QFileInfo::exists(Merged("第一集.srt")));
  EXPECT_FALSE(QFileInfo::exists(setup.albumFolder + "第一集.srt"));
}

// A download folder whose name the code page cannot hold still merges.
TEST_F(MergeTest, AFolderOutsideTheCodePageStillMerges) {
  UseAlbumFolder(root.path() + QString::fromUtf8("/专辑😀/"));
  Segment("9001", "第一集-0001", ".flv", "youku/9001-0001.flv");
  Segment("9001", "第一集-0002", ".flv", "youku/9001-0002.flv");

  MergePass();

  EXPECT_GT(SizeOf(Merged("第一集.flv")), 0);
}

}  // namespace
