// RTMP downloads through a scripted downloader: the command lines, resume with " -e", the progress
// and failure signs of its output, and what a run without a size leads to.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "engine/engine_branches.h"
#include "engine/rtmp/rtmp_download.h"
#include "engine/run/download_run.h"
#include "engine_fixture.h"
#include "platform/clock.h"

namespace engine_test {
namespace {

// The 13-byte head spliced onto FlvBytes(3000) from byte 13 on in OutputsDecideTheResult. The
// explicit length is needed because the literal holds zero bytes, and QByteArray would stop at the
// first of them without it.
const QByteArray kFlvHead("FLV\x01\x05\x00\x00\x00\x09\x00\x00\x00\x00", 13);

// Records its arguments, appends the payload to the --flv file and prints the scripted output, one
// line at a time as a downloader does.
constexpr char kDownloader[] =
    "#!/bin/sh\n"
    "here=$(dirname \"$0\")\n"
    "echo \"$*\" >> \"$here/args\"\n"
    "out=''\n"
    "while [ $# -gt 0 ]; do [ \"$1\" = --flv ] && out=$2; shift; done\n"
    "cat \"$here/payload\" >> \"$out\"\n"
    "for part in \"$here\"/output.*; do cat \"$part\"; sleep 0.1; done\n"
    "exit $(cat \"$here/status\" 2>/dev/null || echo 0)\n";

// WriteOnly truncates an existing file. A failed ASSERT_TRUE returns from this helper only, so the
// calling test records the failure and carries on.
void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The stand-in downloader in `tools`, printing `output` a line at a time, writing `payload` and
// ending with `status`.
void InstallScriptedDownloader(const QString& tools, const QByteArray& output,
                               const QByteArray& payload, int status) {
  // The path is a plain concatenation, so `tools` must end with a slash, as the fixture's folder
  // does.
  Write(tools + engine::kRtmpDownloader, kDownloader);
  // If this file is missing, the script's cat fails and it exits 0.
  Write(tools + "status", QByteArray::number(status));
  // The script is run directly through its shebang, so the owner needs the execute bit on top of
  // its current permissions.
  QFile::setPermissions(tools + engine::kRtmpDownloader,
                        QFile::permissions(tools + engine::kRtmpDownloader) | QFile::ExeOwner);
  // The script cats every output.* in glob order, so parts left by an earlier case would add stale
  // lines to this one's output.
  for (const QString& old : QDir(tools).entryList({"output.*"})) QFile::remove(tools + old);
  // Each line becomes one part, so the 0.1 s sleep between parts makes the reader see them arrive
  // separately.
  const QList<QByteArray> lines = output.split('\n');
  // Two zero-padded digits keep the glob order numeric for up to 100 lines. Every part but the
  // last gets its newline back: "a\nb" gives output.00 = "a\n" and output.01 = "b".
  for (int i = 0; i < lines.size(); ++i)
    Write(tools + QString("output.%1").arg(i, 2, 10, QChar('0')), lines[i] + (i + 1 < lines.size() ? "\n" : ""));
  // The script appends with >> to the file after --flv, which is the .bc name, so the bytes of an
  // earlier part stay in front of the payload.
  Write(tools + "payload", payload);
}

// Installs the fixture's ManualClock as the application clock for the test's lifetime and clears
// it in the destructor, so no later test reads a destroyed clock.
class RtmpDownloadTest : public ::testing::Test {
 protected:
  RtmpDownloadTest() {
    platform::SetAppClock(&clock);
    QDir().mkpath(tools);
    // EachSiteGetsItsForm shows the format parameter being dropped from the page address on the
    // command line.
    task.PageUrl.set("http://page.example/v?id=1&format=high");
  }
  ~RtmpDownloadTest() override { platform::SetAppClock(nullptr); }

  void InstallDownloader(const QByteArray& output, const QByteArray& payload, int status = 0) {
    InstallScriptedDownloader(tools, output, payload, status);
  }
  QByteArray Args() const { return ReadAll(tools + "args"); }

  // Every call builds a fresh view over the fixture's task, target, tools and counters. Log texts
  // collect in `logs` with their int ignored, and the last callback does nothing. The only HTTP
  // server given is loopback port 1, whose failed fetch
  // AMissingDownloaderThatCannotBeFetchedEndsTheRun expects.
  qint64 Download() {
    engine::RtmpDownloadView view{task, target, tools, "http://127.0.0.1:1", {},
                                  "rtmp://127.0.0.1/vod/mp4:clip.mp4", {}, {}, total, received,
                                  [this](const QString& text, int) { logs << text; },
                                  [] {}};
    return engine::DownloadRtmp(view);
  }

  platform::ManualClock clock;
  // Must stay declared before `tools` and `target`, since members initialize in declaration order
  // and both read folder.path().
  QTemporaryDir folder;
  QString tools = folder.path() + "/tools/";
  QString target = folder.path() + "/clip.flv";
  tasks::Rmusic task;
  qint64 total = 0;
  qint64 received = 0;
  QStringList logs;
};

// The expected lines are compared character for character, double spaces included. The 搜狐高清 name
// uses the task's swf. YOUKUHD takes the found swf, trimmed of its spaces, and has no --pageUrl.
// SOHUHD splits into -a and -y with the given playpath. Any other source passes the playpath from
// the address. Every output gets ".bc" appended.
TEST(RtmpCommandLine, EachSiteGetsItsForm) {
  struct Case {
    const char* sourceName;
    const char* sourceKey;
    const char* swf;
    const char* expected;
  };
  const Case cases[] = {
      {"搜狐高清", "", "http://s/p.swf",
       R"("/t/d.exe" -r "rtmp://h/a" --swfUrl  "http://s/p.swf"  --pageUrl "http://p/v?id=1"  --flv "/a/c.flv.bc")"},
      {"优酷高清", "YOUKUHD", "ignored",
       R"("/t/d.exe" -r "rtmp://h/a" --swfUrl  "http://found/f.swf" --flv "/a/c.flv.bc")"},
      {"搜狐", "SOHUHD", "",
       R"("/t/d.exe"  -r "rtmp://h/a" -a "vod" -y "mp4/v/1.mp4" --swfUrl  ""  --pageUrl "http://p/v?id=1"  --flv "/a/c.flv.bc")"},
      {"其他", "", "",
       R"("/t/d.exe" -r "rtmp://h/a" --playpath "mp4:a.mp4" --swfUrl  ""  --pageUrl "http://p/v?id=1"  --flv "/a/c.flv.bc")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sourceName);
    tasks::Rmusic task;
    task.SourceName.set(QString::fromUtf8(c.sourceName));
    task.SourceKey.set(c.sourceKey);
    task.SwfUrl.set(c.swf);
    task.PageUrl.set("http://p/v?id=1&format=super");
    const QByteArray address = QByteArray(c.sourceKey).isEmpty() && QByteArray(c.swf).isEmpty()
                                   ? "rtmp://h/a/mp4:a.mp4"
                                   : "rtmp://h/a";
    QString expected = QString::fromUtf8(c.expected);
    if (address.endsWith(".mp4")) expected.replace("\"rtmp://h/a\"", "\"rtmp://h/a/mp4:a.mp4\"");
    EXPECT_EQ(engine::RtmpCommandLine(task, "/t/d.exe", address, " http://found/f.swf ", "mp4/v/1.mp4",
                                      "/a/c.flv")
                  .Line(),
              expected);
  }
}

TEST(RtmpCommandLine, ValuesOfSitesStayTheirOwnArguments) {
  // Each tries to end its argument early and hand the downloader an output of its choosing.
  const QByteArray hostile = R"(" -o /home/user/notes.txt -p ")";
  // Each value carries quotes meant to close its own argument early. Splitting the line back must
  // find no -o, the .bc output last, and the address whole after -r.
  for (const char* key : {"", "YOUKUHD", "SOHUHD"}) {
    SCOPED_TRACE(key);
    tasks::Rmusic task;
    task.SourceKey.set(key);
    task.SwfUrl.set("http://s/p.swf" + hostile);
    task.PageUrl.set("http://p/v?id=1" + hostile);
    const QByteArray address = "rtmp://h/vod/mp4:f3.mp4" + hostile;
    const std::optional<QString> line =
        engine::RtmpCommandLine(task, "/t/d.exe", address, "http://f/f.swf" + hostile,
                                "mp4/v/1.mp4" + hostile, "/a/c.flv")
            .Line();
    ASSERT_TRUE(line);
    const QStringList args = platform::SplitCommandLine(*line);
    EXPECT_FALSE(args.contains("-o")) << line->toStdString();
    EXPECT_EQ(args.last(), "/a/c.flv.bc");
    EXPECT_EQ(args.value(args.indexOf("-r") + 1), QString::fromUtf8(address));
  }
  tasks::Rmusic task;
  // A newline cannot be carried inside a quoted argument, so Line() yields no value rather than a
  // line.
  EXPECT_FALSE(engine::RtmpCommandLine(task, "/t/d.exe", "rtmp://h/a\n-o x", "", "", "/a/c.flv").Line());
}

TEST(RtmpProgress, ReadsTheDownloadedAmountAndThePercentage) {
  // A progress line starts with a carriage return and gives kilobytes, then seconds and an
  // optional percentage in parentheses.
  const auto progress = engine::ParseRtmpProgress("\r1234.500 kB / 12.30 sec (45.6%)");
  ASSERT_TRUE(progress);
  EXPECT_DOUBLE_EQ(progress->kilobytes, 1234.5);
  EXPECT_DOUBLE_EQ(progress->percent, 45.6);
  // Without the leading carriage return, a line with "sec" is not progress.
  EXPECT_FALSE(engine::ParseRtmpProgress("INFO: Metadata: duration 12.30 sec"));
  EXPECT_FALSE(engine::ParseRtmpProgress("sec at the start"));
  EXPECT_FALSE(engine::ParseRtmpProgress("\rno number kB / 1 sec"));
}

TEST_F(RtmpDownloadTest, OutputsDecideTheResult) {
  struct Case {
    const char* name;
    const char* output;
    qint64 result;
    qint64 totalSize;  // the task's afterwards
  };
  // FlvBytes(3000) makes every payload 3000 bytes. Totals come from the first percentage in kB of
  // 1000 bytes: 1000 kB at 50% gives 2000000, and 1960 kB at 98% gives the same. At 98% an error
  // still counts as complete, at 25% it does not. Without any percentage, exit 0 takes the file's
  // 3000 bytes as the size, while exit 2 or an open failure leaves -1.
  const Case cases[] = {
      {"ended by itself without a size: its exit status 0 is its word", "\r500.000 kB / 1 sec\n",
       engine::result::kComplete, 3000},
      {"whole, total from the first percentage",
       "\r1000.000 kB / 1.00 sec (50.0%)\r2000.000 kB / 2.00 sec (100.0%)\n", engine::result::kComplete,
       2000000},
      {"error after 95 %", "\r1960.000 kB / 2 sec (98.0%)\nERROR: closing\n", engine::result::kComplete,
       2000000},
      {"error before 95 %", "\r500.000 kB / 1 sec (25.0%)\nERROR: lost\n", engine::result::kEndedShort,
       2000000},
      {"ends far short", "\r500.000 kB / 1 sec (25.0%)\n", engine::result::kEndedShort, 2000000},
      {"cannot open its output", "Failed to open file\n", engine::result::kEndedShort, -1},
      {"no size ever told, and exit status 2", "\r500.000 kB / 1 sec\n", engine::result::kEndedShort,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(target);
    QFile::remove(target + ".bc");
    // The fixture's task is shared by all cases, so its size and progress are reset each time.
    task.TotalSize = -1;
    task.Done = 0;
    InstallDownloader(c.output, kFlvHead + FlvBytes(3000).mid(13),
                      QByteArray(c.name).contains("exit status 2") ? 2 : 0);
    EXPECT_EQ(Download(), c.result);
    EXPECT_EQ(task.TotalSize, c.totalSize);
    const bool complete = c.result == engine::result::kComplete;
    // A completed run leaves only the target, and any other run leaves only the .bc file.
    EXPECT_EQ(QFile::exists(target), complete);
    EXPECT_EQ(QFile::exists(target + ".bc"), !complete);  // kept for the resume
  }
}

// A resumed file loses its half tag and the downloader gets " -e" once; a YOUKUHD stream starts
// from nothing every time.
TEST_F(RtmpDownloadTest, AResumeRepairsTheTailAndAddsTheResumeOptionOnce) {
  const QByteArray whole = kFlvHead + QByteArray::fromHex("120000020000000000000061620000000d");
  for (const char* key : {"", "YOUKUHD"}) {
    SCOPED_TRACE(key);
    task.SourceKey.set(key);
    QFile::remove(tools + "args");
    // The four bytes after `whole` form the tag head that was cut short. The resume must cut the
    // part back to `whole` before the script appends to it.
    Write(target + ".bc", whole + QByteArray::fromHex("09001000"));  // a tag's head, cut short
    InstallDownloader("\r1.000 kB / 1 sec (100.0%)\n", "NEW");
    Download();
    const bool youku = QByteArray(key) == "YOUKUHD";
    EXPECT_EQ(Args().count(" -e"), youku ? 0 : 1);
    // On a resume, -e is the last argument. A YOUKUHD line ends at its .bc output.
    EXPECT_TRUE(Args().trimmed().endsWith(youku ? ".bc" : ".bc -e"));
    // The bytes are read from the .bc file, or from the target when the part is empty or gone.
    // Only YOUKUHD discards the earlier part, leaving just "NEW".
    EXPECT_EQ(ReadAll(target + ".bc").isEmpty() ? ReadAll(target) : ReadAll(target + ".bc"),
              youku ? QByteArray("NEW") : whole + "NEW");
  }
}

TEST_F(RtmpDownloadTest, ALineThatCannotCarryAValueNeverRuns) {
  InstallDownloader("\r1.000 kB / 1 sec (100.0%)\n", "NEW");
  // A newline in the page address cannot be carried on the line, so DownloadRtmp refuses with
  // kNoRequest.
  task.PageUrl.set("http://page.example/v?id=1\n-o /home/user/notes.txt");
  EXPECT_EQ(Download(), engine::result::kNoRequest);
  // The args file is created only by the script, so its absence proves the downloader never
  // started.
  EXPECT_FALSE(QFile::exists(tools + "args"));
  ASSERT_FALSE(logs.isEmpty());
  EXPECT_TRUE(logs.last().startsWith("命令行无法完整表示此值,不予运行: ")) << logs.last().toStdString();
}

class RtmpWorkerTest : public EngineTest {
 protected:
  // Gives EngineTest a fresh EngineBranches and a tools folder inside the album.
  RtmpWorkerTest() {
    branches = std::make_shared<engine::EngineBranches>();
    settings.toolFolder = album.path() + "/tools/";
    QDir().mkpath(settings.toolFolder);
  }
};

// The file check decides before any "完成": a downloader that reports the whole stream but wrote
// nothing of it, or a page, leaves the task failed and no file behind.
TEST_F(RtmpWorkerTest, ADownloaderThatReportsAWholeStreamButWroteNoMediaFails) {
  // Two payloads, an empty one and an HTML page, against output reporting 100% of 2000 kB. Either
  // way the worker must fail the task and leave no .flv.
  for (const QByteArray& payload : {QByteArray(), QByteArray("<html><body>Not Found</body></html>\n")}) {
    SCOPED_TRACE(payload.size());
    InstallScriptedDownloader(settings.toolFolder, "\r2000.000 kB / 2.00 sec (100.0%)\n", payload, 0);
    tasks::Rmusic& task = NewTask("rtmp://127.0.0.1/vod/mp4:clip.mp4");
    task.Status.set(QStringLiteral("等待"));

    RunWorker(task);

    EXPECT_EQ(task.Status.get(), QStringLiteral("失败"));
    EXPECT_FALSE(QFileInfo::exists(TargetPath(".flv")));
  }
}

TEST_F(RtmpDownloadTest, AMissingDownloaderThatCannotBeFetchedEndsTheRun) {
  // The constructor only creates the tools folder and installs no downloader, so the fetch is
  // tried and fails, and both messages are logged.
  EXPECT_EQ(Download(), engine::result::kRunEnds);
  EXPECT_TRUE(logs.contains("找不到rtmp下载模块,请安装最新版Vemlor"));
  EXPECT_TRUE(logs.contains("更新rtmp下载组件失败"));
}

}  // namespace
}  // namespace engine_test
