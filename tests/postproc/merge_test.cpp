// The merge pass with the real joiners over real segment files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <optional>

#include "platform/locale_codepage.h"
#include "postproc/media_duration.h"
#include "postproc/merge_attempt.h"
#include "postproc/merge_names.h"
#include "postproc/smart_merge.h"
#include "support/scripted_environment.h"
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

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

// Quotes and backslashes of titles and clip ids stay inside their arguments. A name no line can
// carry is refused with a log line; the second attempt's safe names carry it.
TEST_F(MergeTest, NamesReachTheJoinerWholeOrNotAtAll) {
  QStringList logs;
  window.log = [&logs](const QString& text, int) { logs << text; };
  Segment("90\"01", "第\"一\\集\\-0001", ".flv", "youku/9001-0001.flv");
  Segment("90\"01", "第\"一\\集\\-0002", ".flv", "youku/9001-0002.flv");
  Segment("9002", "第二\n集-0001", ".mp4", "bilibili/9002-0001.mp4");
  Segment("9002", "第二\n集-0002", ".mp4", "bilibili/9002-0002.mp4");

  MergePass();

  EXPECT_GT(SizeOf(Merged("第\"一\\集\\.flv")), 0);
  EXPECT_FALSE(QFile::exists(Merged("第二\n集.mp4")));
  EXPECT_GT(SizeOf(postproc::MergeFolder(setup, postproc::Attempt::Second) + "第二\n集.mp4"), 0);
  ASSERT_EQ(logs.size(), 1);
  EXPECT_TRUE(logs[0].startsWith("命令行无法完整表示此值,不予运行: ")) << logs[0].toStdString();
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

// A merged file counts only while it opens as a container and holds what the segments hold now
// (their bytes and their length); a stale one is joined again, written beside and renamed over,
// before any segment goes.
TEST_F(MergeTest, AGroupMergedBeforeIsTrustedOnlyWhileItHoldsItsSegments) {
  const QByteArray first = ReadAll(DemoMedia("youku/9001-0001.flv"));
  const qint64 inputs = first.size() + SizeOf(DemoMedia("youku/9001-0002.flv"));
  struct Case {
    const char* name;
    QByteArray merged;  // empty: joined by an earlier pass
    bool joined;        // the joiner ran again
  };
  const Case cases[] = {
      {"holds them", {}, false},
      {"a stale file of 13 bytes", "joined before", true},
      {"as large, but no container", QByteArray(inputs, 'x'), true},
      {"as large, but as long as one segment", first + first, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table = tasks::TaskTable();
    unchecked.clear();
    QFile::remove(Merged("第一集.flv"));
    Segment("9001", "第一集-0001", ".flv", "youku/9001-0001.flv");
    Segment("9001", "第一集-0002", ".flv", "youku/9001-0002.flv");
    flags.deleteSources = false;
    if (c.merged.isEmpty()) {
      MergePass();
    } else {
      QDir().mkpath(Merged(""));
      WriteText(Merged("第一集.flv"), c.merged);
    }
    const QByteArray before = ReadAll(Merged("第一集.flv"));
    QFile::remove(setup.toolFolder + "tbing.bat");
    flags.deleteSources = true;

    MergePass();

    EXPECT_EQ(QFileInfo::exists(setup.toolFolder + "tbing.bat"), c.joined);
    EXPECT_EQ(ReadAll(Merged("第一集.flv")) != before, c.joined);
    EXPECT_GT(SizeOf(Merged("第一集.flv")), inputs * 7 / 10);
    EXPECT_EQ(ReadAll(Merged("第一集.flv")).left(3), "FLV");
    EXPECT_FALSE(QFileInfo::exists(setup.albumFolder + "第一集-0001.flv"));
    EXPECT_EQ(unchecked, QStringList{"9001"});
  }
  // Its segments gone, the merged file is the only copy: it stays as it is.
  const QByteArray kept = ReadAll(Merged("第一集.flv"));
  MergePass();
  EXPECT_EQ(ReadAll(Merged("第一集.flv")), kept);
}

TEST(MediaDurationTest, FlvAndMp4HeadersTellHowLongAFilePlays) {
  const auto duration = [](const QString& path) { return postproc::MediaDurationMs(path).value_or(-1); };
  EXPECT_NEAR(duration(DemoMedia("youku/9001-0001.flv")), 2000, 150);  // its last frame starts at 1.93 s
  EXPECT_NEAR(duration(DemoMedia("bilibili/9002-0001.mp4")), 2000, 1);
  QTemporaryDir folder;
  const QByteArray mp4 = ReadAll(DemoMedia("bilibili/9002-0001.mp4"));
  const std::pair<const char*, QByteArray> unreadable[] = {
      {"text", "These are notes, not a video."},
      {"an MP4 head without its movie box", mp4.left(64)},
      {"an FLV head alone", QByteArray("FLV\x01\x05\x00\x00\x00\x09\x00\x00\x00\x00", 13)},
  };
  for (const auto& [name, bytes] : unreadable) {
    WriteText(folder.path() + "/f", bytes);
    EXPECT_FALSE(postproc::MediaDurationMs(folder.path() + "/f")) << name;
  }
}

// A finished segment whose file is gone keeps its group from being joined: the rest would be
// joined without it and deleted.
TEST_F(MergeTest, AGroupWithAMissingSegmentFileIsNotJoined) {
  flags.deleteSources = true;
  QStringList logs;
  window.log = [&logs](const QString& text, int level) { logs << QString::number(level) + text; };
  Segment("9001", "第一集-0001", ".flv", "youku/9001-0001.flv");
  Segment("9001", "第一集-0002", ".flv");

  MergePass();

  EXPECT_FALSE(QFileInfo::exists(setup.toolFolder + "tbing.bat"));
  EXPECT_FALSE(QFileInfo::exists(Merged("第一集.flv")));
  EXPECT_TRUE(QFileInfo::exists(setup.albumFolder + "第一集-0001.flv"));
  EXPECT_TRUE(unchecked.isEmpty());
  EXPECT_TRUE(logs.contains("1分段文件缺失,暂不合并: 第一集-0002.flv")) << logs.join('|').toStdString();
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

// A joiner that hangs is ended past its time limit: the pass ends, the segments stay.
TEST_F(MergeTest, AJoinerThatHangsIsEndedPastItsTimeLimit) {
  flags.deleteSources = true;
  setup.joinerLimitMs = 200;
  QStringList logs;
  window.log = [&logs](const QString& text, int) { logs << text; };
  WriteText(setup.toolFolder + "flvjoin.exe", "#!/bin/sh\nwhile :; do sleep 0.05; done\n");
  Segment("9001", "第一集-0001", ".flv", "youku/9001-0001.flv");
  Segment("9001", "第一集-0002", ".flv", "youku/9001-0002.flv");

  MergePass();

  EXPECT_TRUE(QFileInfo::exists(setup.albumFolder + "第一集-0001.flv"));
  EXPECT_FALSE(QFileInfo::exists(Merged("第一集.flv")));
  ASSERT_FALSE(logs.isEmpty());
  EXPECT_TRUE(logs.first().startsWith("合并程序超时未结束,已终止: ")) << logs.first().toStdString();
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

// The merge tool window's smart merge over the same segments, into a folder of the user's.
class SmartMergeTest : public MergeTest {
 protected:
  SmartMergeTest() {
    options.outputFolder = root.path() + "/out/";
    view.setStatus = [this](const QString& text) { statuses << text; };
    view.setGroups = [this](int position, int maximum) {
      groups = {position, maximum};
      positions << position;
    };
    view.setJoiner = [this](int percent) { percents << percent; };
    view.setRowImage = [](int, int) {};
    view.processEvents = [this] {
      if (cancelAfterPolls > 0 && --cancelAfterPolls == 0) merge.Cancel();
    };
    view.openFolder = [this](const QString& folder) { opened << folder; };
  }

  QList<postproc::ToolRow> Run(postproc::ToolPage page) {
    QList<postproc::ToolRow> rows = page == postproc::ToolPage::Downloaded
                                        ? postproc::DownloadedRows(table, setup.albumFolder)
                                        : postproc::ConvertedRows(table, setup.albumFolder);
    EXPECT_TRUE(merge.Run(page, rows, table, setup, options, view));
    return rows;
  }
  QString Out(const QString& name) const { return options.outputFolder + name; }
  // A converted file of a task, in the album's "转换" folder.
  void Converted(const QString& clip, const QString& base, const char* ext) {
    Segment(clip, base, ext);
    QDir().mkpath(setup.albumFolder + "转换");
    WriteText(setup.albumFolder + "转换/" + base + ext, "converted " + base.toUtf8());
  }

  testing_support::ScriptedEnvironment scripted;
  postproc::SmartMerge merge;
  postproc::SmartMergeOptions options;
  postproc::SmartMergeView view;
  std::pair<int, int> groups;
  QList<int> positions;
  QList<int> percents;
  QStringList opened;
  int cancelAfterPolls = 0;
};

TEST_F(SmartMergeTest, AnFlvAndAnMp4GroupAreJoinedByTheirJoinersWithTheirProgress) {
  Segment("9001", "第一集-0001", ".flv", "youku/9001-0001.flv");
  Segment("9001", "第一集-0002", ".flv", "youku/9001-0002.flv");
  Segment("9002", "第二集-0001", ".mp4", "bilibili/9002-0001.mp4");
  Segment("9002", "第二集-0002", ".mp4", "bilibili/9002-0002.mp4");
  Segment("9003", "第三集-0001", ".flv", "youku/9001-0001.flv", tasks::status::kFailed);
  scripted.dialogs.Script(platform::DialogAnswer::Yes);

  const QList<postproc::ToolRow> rows = Run(postproc::ToolPage::Downloaded);

  ASSERT_EQ(rows.size(), 4);  // the failed task's file is not offered
  for (const postproc::ToolRow& row : rows) EXPECT_EQ(row.image, 1);
  EXPECT_GT(SizeOf(Out("第一集.flv")), 0);
  EXPECT_GT(SizeOf(Out("第二集.mp4")), 0);
  ASSERT_FALSE(percents.isEmpty());
  EXPECT_EQ(percents.last(), 100);  // the bar ends full, whatever the joiner said last
  EXPECT_EQ(groups, std::make_pair(2, 2));
  EXPECT_EQ(statuses.last(), "合并全部完毕");
  EXPECT_EQ(opened, QStringList{options.outputFolder});
  EXPECT_TRUE(QFileInfo::exists(setup.albumFolder + "第一集-0001.flv"));  // the sources stay
}

// "忽略已合并视频" passes over a group whose output is there; without it the old output goes.
// A group of one file runs nothing and does not move the progress bar.
// A joiner that fails leaves its group unmarked, says so in red, and the last line counts it.
TEST_F(SmartMergeTest, AFailedJoinerIsReportedAndItsGroupStaysUnmarked) {
  WriteText(setup.toolFolder + "mp4join.exe", "#!/bin/sh\nexit 1\n");
  QStringList logs;
  view.log = [&logs](const QString& text, int level) { logs << QString::number(level) + text; };
  Segment("9001", "第一集-0001", ".flv", "youku/9001-0001.flv");
  Segment("9001", "第一集-0002", ".flv", "youku/9001-0002.flv");
  Segment("9002", "第二集-0001", ".mp4", "bilibili/9002-0001.mp4");
  Segment("9002", "第二集-0002", ".mp4", "bilibili/9002-0002.mp4");

  const QList<postproc::ToolRow> rows = Run(postproc::ToolPage::Downloaded);

  for (const postproc::ToolRow& row : rows) EXPECT_EQ(row.image, row.format == "flv" ? 1 : 0);
  EXPECT_EQ(logs, QStringList{"1合并失败: " + Out("第二集.mp4")});
  EXPECT_EQ(statuses.last(), "合并结束,其中1组合并失败");
  EXPECT_EQ(groups, std::make_pair(2, 2));
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(SmartMergeTest, MergedOutputsAreSkippedOrReplacedAndSingleFilesLeftAlone) {
  Segment("9001", "第一集-0001", ".flv", "youku/9001-0001.flv");
  Segment("9001", "第一集-0002", ".flv", "youku/9001-0002.flv");
  Segment("9002", "第二集-0001", ".flv", "youku/9001-0001.flv");
  QDir().mkpath(options.outputFolder);
  for (const bool ignore : {true, false}) {
    SCOPED_TRACE(ignore);
    WriteText(Out("第一集.flv"), "joined before");
    options.ignoreMerged = ignore;
    positions.clear();
    const QList<postproc::ToolRow> rows = Run(postproc::ToolPage::Downloaded);
    EXPECT_EQ(SizeOf(Out("第一集.flv")) == qint64(sizeof("joined before") - 1), ignore);
    EXPECT_EQ(rows[0].image, 1);
    EXPECT_EQ(rows[2].image, 0);  // the one-file group
    EXPECT_EQ(positions, (QList<int>{0, 1, 2}));  // one step for two groups, then the end
    EXPECT_FALSE(QFileInfo::exists(Out("第二集.flv")));
  }
}

// Fifty converted files with long names make a command line too long to run directly: it goes
// through "tbing.bat", without a code page line; two files run directly.
TEST_F(SmartMergeTest, ConvertedFilesJoinDirectlyOrThroughTheBatchFileWhenTheLineIsLong) {
  WriteText(setup.toolFolder + "flvbind.exe",
            "#!/bin/sh\nout=$1; shift; cat \"$@\" > \"$out\"\n");
  QFile::setPermissions(setup.toolFolder + "flvbind.exe", QFile::permissions(setup.toolFolder + "flvbind.exe") | QFile::ExeOwner);
  const QString longName = QString(60, QChar(u'长'));
  for (int i = 1; i <= 50; ++i)
    Converted("9001", longName + QString("-%1").arg(i, 4, 10, QChar('0')), ".flv");
  Converted("9002", "第二集-0001", ".flv");
  Converted("9002", "第二集-0002", ".flv");

  Run(postproc::ToolPage::Converted);

  QFile batch(setup.toolFolder + "tbing.bat");
  ASSERT_TRUE(batch.open(QIODevice::ReadOnly));
  const QString text = platform::FromAnsi(batch.readAll());
  EXPECT_FALSE(text.contains("chcp"));
  EXPECT_EQ(text.count(" -cat ") + text.count(longName), 51);  // the output and the fifty inputs
  EXPECT_GT(SizeOf(Out(longName + ".flv")), 0);
  EXPECT_EQ(SizeOf(Out("第二集.flv")), 2 * qint64(QByteArray("converted 第二集-0001").size()));
}

// A cancel while a converted-files tool runs stops waiting at once; the end step ends the tool and
// removes what it wrote.
TEST_F(SmartMergeTest, ACancelledConversionMergeEndsTheToolAndRemovesItsOutput) {
  WriteText(setup.toolFolder + "flvbind.exe",
            "#!/bin/sh\ntouch \"$1\" \"$1.\\$\\$\\$\"\nwhile :; do sleep 0.1; done\n");
  QFile::setPermissions(setup.toolFolder + "flvbind.exe", QFile::permissions(setup.toolFolder + "flvbind.exe") | QFile::ExeOwner);
  Converted("9001", "第一集-0001", ".flv");
  Converted("9001", "第一集-0002", ".flv");
  cancelAfterPolls = 50;
  // A start while the run waits (the window's events run meanwhile) is turned away.
  std::optional<bool> nestedStart;
  view.processEvents = [this, &nestedStart] {
    if (!nestedStart) {
      QList<postproc::ToolRow> none;
      nestedStart = merge.Run(postproc::ToolPage::Downloaded, none, table, setup, options, view);
    }
    if (--cancelAfterPolls == 0) merge.Cancel();
  };

  // A tool of the same name that this merge did not start, such as another album's.
  QProcess other;
  other.start(setup.toolFolder + "flvbind.exe", {root.path() + "/other.flv"});
  ASSERT_TRUE(other.waitForStarted());

  Run(postproc::ToolPage::Converted);

  EXPECT_EQ(nestedStart, std::optional<bool>(false));

  EXPECT_EQ(statuses.last(), "合并任务已经取消");
  EXPECT_EQ(groups.first, 0);
  EXPECT_FALSE(QFileInfo::exists(Out("第一集.flv")));
  EXPECT_FALSE(QFileInfo::exists(Out("第一集.flv.$$$")));
  EXPECT_EQ(other.state(), QProcess::Running);
  other.kill();
  other.waitForFinished();
  // The tool it ended was reaped: no child, not even a zombie, is left.
  QString children;
  for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    children += ReadAll("/proc/self/task/" + task + "/children");
  EXPECT_TRUE(children.trimmed().isEmpty()) << children.toStdString();
}

// A cancel on page 1 lets the running joiner finish, with the window kept alive meanwhile, and
// stops before the next group.
TEST_F(SmartMergeTest, ACancelledJoinFinishesItsGroupAndStopsBeforeTheNext) {
  WriteText(setup.toolFolder + "flvjoin.exe",
            "#!/bin/sh\necho 10%\nsleep 0.5\necho 100%\nout=$1; shift; echo joined > \"$out\"\n");
  Segment("9001", "第一集-0001", ".flv", "youku/9001-0001.flv");
  Segment("9001", "第一集-0002", ".flv", "youku/9001-0002.flv");
  Segment("9002", "第二集-0001", ".flv", "youku/9001-0001.flv");
  Segment("9002", "第二集-0002", ".flv", "youku/9001-0002.flv");
  int pollsAfterCancel = 0;
  view.processEvents = [this, &pollsAfterCancel] {
    if (percents.contains(10) && !percents.contains(-1)) {
      merge.Cancel();
      percents << -1;  // cancelled once
    } else if (percents.contains(-1)) {
      ++pollsAfterCancel;
    }
  };

  const QList<postproc::ToolRow> rows = Run(postproc::ToolPage::Downloaded);

  EXPECT_GT(pollsAfterCancel, 0);  // the window's events ran while the joiner finished
  EXPECT_FALSE(percents.contains(100));  // no more blocks are read after the cancel
  EXPECT_EQ(ReadAll(Out("第一集.flv")), "joined\n");
  EXPECT_FALSE(QFileInfo::exists(Out("第二集.flv")));
  EXPECT_EQ(rows[0].image, 0);
  EXPECT_EQ(statuses.last(), "合并任务已经取消");
}

}  // namespace
