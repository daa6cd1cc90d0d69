// One transfer attempt into the temporary file, against servers that behave and servers that lie.
#include <QFile>
#include <QFileInfo>
#include <map>
#include <string>

#include "engine/transfer/file_names.h"
#include "engine/transfer/temp_file_lock.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

using engine::result::kComplete;

constexpr int kMediaSize = 700000;
constexpr int kPartSize = 400000;

class TransferTest : public EngineTest {
 protected:
  // One attempt for a task whose address is the media file at `path`.
  int TransferOnce(tasks::Rmusic& task, const QString& path) {
    run = NewRun(task);
    return run->Transfer(service.Url(path).toLatin1(), TargetPath(".flv"));
  }

  QList<QByteArray> GetRanges() const {
    QList<QByteArray> ranges;
    for (const auto& request : MediaRequests())
      if (request.method == "GET") ranges.append(request.Header("Range"));
    return ranges;
  }

  std::unique_ptr<engine::DownloadRun> run;
};

TEST_F(TransferTest, ResumesAnInterruptedFileOnAResumableServer) {
  const QByteArray media = FlvBytes(kMediaSize);
  service.WriteFile("a.flv", media);
  WriteAll(TargetPath(".flv.bc"), media.left(kPartSize));
  tasks::Rmusic& task = NewTask();

  EXPECT_EQ(TransferOnce(task, "/a.flv"), kComplete);

  EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
  EXPECT_EQ(GetRanges(), (QList<QByteArray>{"bytes=100-200", "bytes=400000-"}));
}

// A temporary file that may not be resumed starts again from empty and asks for no range.
TEST_F(TransferTest, StartsAgainFromEmptyWhenTheFileMayNotBeResumed) {
  struct Case {
    const char* name;
    QByteArray media;
    int partSize;
    const char* noResume;
    bool serverIgnoresRanges;
  };
  const Case cases[] = {
      {"server ignores ranges", FlvBytes(kMediaSize), kPartSize, "", true},
      {"temporary file of 1,000 bytes", FlvBytes(kMediaSize), 1000, "", false},
      {"QuickTime head", Mp4Bytes(kMediaSize, "ftypqt  "), kPartSize, "", false},
      {"no-resume value 1", FlvBytes(kMediaSize), kPartSize, "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.WriteFile("a.flv", c.media);
    if (c.serverIgnoresRanges) service.SetRule("/a.flv", {{"status", "200"}});
    QFile::remove(TargetPath(".flv"));
    WriteAll(TargetPath(".flv.bc"), c.media.left(c.partSize));
    const qsizetype requestsBefore = GetRanges().size();
    tasks::Rmusic& task = NewTask();
    task.NoResume.set(QString::fromLatin1(c.noResume));

    EXPECT_EQ(TransferOnce(task, "/a.flv"), kComplete);

    EXPECT_EQ(ReadAll(TargetPath(".flv")), c.media);
    ASSERT_GT(GetRanges().size(), requestsBefore);
    EXPECT_EQ(GetRanges().last(), QByteArray());
    service.SetRule("/a.flv", {});
  }
}

// An address that fails leaves the bytes of an earlier attempt for the next one, whatever its
// error page holds.
TEST_F(TransferTest, AFailingAddressLeavesThePartialFileAsItWas) {
  const QByteArray part = FlvBytes(kMediaSize).left(kPartSize);
  service.WriteFile("gone.flv", QByteArray(300000, 'x'));  // an error page of more than one buffer
  const std::map<std::string, std::string> failures[] = {{{"status", "404"}}, {{"status", "403"}}};
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.at("status"));
    WriteAll(TargetPath(".flv.bc"), part);
    service.SetRule("/gone.flv", failure);
    tasks::Rmusic& task = NewTask();

    EXPECT_NE(TransferOnce(task, "/gone.flv"), kComplete);

    EXPECT_EQ(ReadAll(TargetPath(".flv.bc")), part);
  }
}

// A source that fetches range by range would ask for a range of an emptied file on every attempt.
TEST_F(TransferTest, WithNoResumeARangedSourceFetchesTheWholeFileInOnePlainGet) {
  const QByteArray media = FlvBytes(kMediaSize);
  service.WriteFile("a.flv", media);
  WriteAll(TargetPath(".flv.bc"), media.left(kPartSize));
  tasks::Rmusic& task = NewTask();
  task.SourceKey.set("BILIBILI");
  task.ChunkSize = 100000;
  task.NoResume.set(QStringLiteral("1"));
  run = NewRun(task);
  run->FExpectedSize = kMediaSize;

  EXPECT_EQ(run->Transfer(service.Url("/a.flv").toLatin1(), TargetPath(".flv")), kComplete);

  EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
  EXPECT_EQ(GetRanges(), (QList<QByteArray>{QByteArray()}));
}

// A body of unannounced length (chunked) that came to its end is the whole file.
TEST_F(TransferTest, AnAnswerWithoutALengthIsCompleteAtItsEnd) {
  const QByteArray media = FlvBytes(kMediaSize);
  service.WriteFile("a.flv", media);
  service.SetRule("/a.flv", {{"chunked", "1"}});
  tasks::Rmusic& task = NewTask();

  EXPECT_EQ(TransferOnce(task, "/a.flv"), kComplete);

  EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
  EXPECT_EQ(GetRanges().size(), 1);
}

// A length beyond belief counts as none: no sum overflows, and the bytes that came are kept.
TEST_F(TransferTest, AnAbsurdLengthCountsAsUnknown) {
  const QByteArray media = FlvBytes(kMediaSize);
  service.WriteFile("a.flv", media);
  service.SetRule("/a.flv", {{"content_length", "9223372036854775807"},
                             {"drop_after", std::to_string(kMediaSize)}});
  tasks::Rmusic& task = NewTask();

  EXPECT_EQ(TransferOnce(task, "/a.flv"), kMediaSize);

  const QByteArray kept = ReadAll(TargetPath(".flv.bc"));
  EXPECT_FALSE(kept.isEmpty());
  EXPECT_EQ(kept, media.left(kept.size()));
  EXPECT_FALSE(QFileInfo::exists(TargetPath(".flv")));
  EXPECT_GE(task.TotalSize.load(), -1);
  EXPECT_LE(task.TotalSize.load(), kMediaSize + 1);
}

// Minutes spent waiting for a low speed limit are no silence of the server: the transfer flows on.
TEST_F(TransferTest, WaitingForTheSpeedLimitIsNoStall) {
  const QByteArray media = FlvBytes(kMediaSize);
  service.WriteFile("a.flv", media);
  tasks::Rmusic& task = NewTask();
  // Chosen once the request has its large chunks: each costs minutes at this limit.
  constexpr qint64 kLimit = 1000;
  host.onRow = [this](const QString&) { controls.SpeedLimit = kLimit; };

  EXPECT_EQ(TransferOnce(task, "/a.flv"), kComplete);

  EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
  EXPECT_GE(clock.NowMs(), (kMediaSize - kLimit / 4) * 1000 / kLimit);
  EXPECT_EQ(task.LastStatusCode.get(), QStringLiteral("200"));
}

// A temporary file that another writer holds is left alone: no attempt writes into it, no
// clean-up deletes it; once let go, it is the program's again.
TEST_F(TransferTest, ATemporaryFileThatAnotherWriterHoldsIsLeftAlone) {
  const QByteArray media = FlvBytes(kMediaSize);
  service.WriteFile("a.flv", media);
  const QByteArray part = media.left(kPartSize);
  WriteAll(TargetPath(".flv.bc"), part);
  engine::TempFileLock otherWriter;
  int error = 0;
  ASSERT_TRUE(otherWriter.Acquire(TargetPath(".flv.bc"), &error));
  tasks::Rmusic& task = NewTask();

  EXPECT_EQ(TransferOnce(task, "/a.flv"), engine::result::kCannotCreate);
  engine::DeleteStaleTemporaries(settings.albumFolder, "clip", ".mp4");

  EXPECT_EQ(ReadAll(TargetPath(".flv.bc")), part);
  EXPECT_TRUE(MediaRequests().isEmpty());
  otherWriter.Release();
  engine::DeleteStaleTemporaries(settings.albumFolder, "clip", ".mp4");
  EXPECT_FALSE(QFileInfo::exists(TargetPath(".flv.bc")));
}

// A finished file that cannot take its name is no success: its bytes stay in the temporary file.
TEST_F(TransferTest, AFinishedFileThatCannotBeRenamedStaysTemporary) {
  const QByteArray media = FlvBytes(kMediaSize);
  service.WriteFile("a.flv", media);
  WriteAll(TargetPath(".flv.bc"), media);  // complete: the server answers 416
  tasks::Rmusic& task = NewTask();
  const ImmutableFolder frozen(album.path());
  if (!frozen.held()) GTEST_SKIP() << "no immutable folders on this file system";

  EXPECT_EQ(TransferOnce(task, "/a.flv"), engine::result::kCannotWrite);

  EXPECT_FALSE(QFileInfo::exists(TargetPath(".flv")));
  EXPECT_EQ(ReadAll(TargetPath(".flv.bc")), media);
}

TEST_F(TransferTest, ARangeNotSatisfiableCompletesTheFileAsItStands) {
  const QByteArray media = FlvBytes(kMediaSize);
  service.WriteFile("a.flv", media);
  WriteAll(TargetPath(".flv.bc"), media);
  tasks::Rmusic& task = NewTask();

  EXPECT_EQ(TransferOnce(task, "/a.flv"), kComplete);

  EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
  EXPECT_EQ(GetRanges().last(), QByteArray("bytes=700000-"));
  EXPECT_EQ(task.LastStatusCode.get(), QStringLiteral("416"));
}

// Lies of the server end in the result code of the bytes in the temporary file, which keeps what
// it had and never becomes the target.
TEST_F(TransferTest, AServerThatLiesLeavesNoTargetAndKeepsTheTemporaryBytes) {
  struct Case {
    const char* name;
    const char* path;
    std::map<std::string, std::string> rule;
    const char* sourceKey;  // a trusted-range source keeps its file without a resume probe
    int partSize;
    int expectedResult;
  };
  const QByteArray page =
      "<html><head><title>Notice</title></head><body><p>This is a page, not media.</p></body>"
      "</html>";
  const Case cases[] = {
      {"page content type", "/a.flv", {{"html", "1"}}, "", 0, static_cast<int>(page.size())},
      {"page extension", "/get.php", {}, "", 0, 0},
      {"page answer to a resume", "/a.flv", {{"html", "1"}}, "WEIBO", kPartSize, kPartSize},
      {"body that stops", "/a.flv", {{"drop_after", "250000"}}, "", 0, 250000},
  };
  const QByteArray media = FlvBytes(kMediaSize);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.WriteFile(QString::fromLatin1(c.path).mid(1), media);
    service.SetRule(c.path, c.rule);
    QFile::remove(TargetPath(".flv.bc"));
    if (c.partSize > 0) WriteAll(TargetPath(".flv.bc"), media.left(c.partSize));
    tasks::Rmusic& task = NewTask();
    task.SourceKey.set(c.sourceKey);

    EXPECT_EQ(TransferOnce(task, QString::fromLatin1(c.path)), c.expectedResult);

    EXPECT_FALSE(QFileInfo::exists(TargetPath(".flv")));
    const QByteArray kept = ReadAll(TargetPath(".flv.bc"));
    EXPECT_GE(kept.size(), c.partSize);
    EXPECT_EQ(kept, media.left(kept.size()));
  }
}

TEST_F(TransferTest, AServerThatIgnoresARangeRestartsTheFileForATrustedSource) {
  const QByteArray media = FlvBytes(kMediaSize);
  service.WriteFile("a.flv", media);
  service.SetRule("/a.flv", {{"status", "200"}});
  WriteAll(TargetPath(".flv.bc"), media.left(kPartSize));
  tasks::Rmusic& task = NewTask();
  task.SourceKey.set("WEIBO");

  EXPECT_EQ(TransferOnce(task, "/a.flv"), kComplete);

  EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
  EXPECT_EQ(GetRanges(), (QList<QByteArray>{"bytes=400000-"}));
}

TEST_F(TransferTest, AStalledAnswerIsAbortedByTheWatchdog) {
  const QByteArray media = FlvBytes(kMediaSize);
  constexpr int kStallAfter = 250000;
  service.WriteFile("a.flv", media);
  service.SetRule("/a.flv", {{"stall_after", std::to_string(kStallAfter)}});
  tasks::Rmusic& task = NewTask();
  run = NewRun(task);
  int outcome = 0;
  bool advanced = false;

  RunOnWorkerThread(
      [&] { outcome = run->Transfer(service.Url("/a.flv").toLatin1(), TargetPath(".flv")); },
      [&] {
        // Once everything before the stall has arrived: one tick that saw it, then 61 without.
        if (!advanced && task.Done.load() == kStallAfter + 1) {
          clock.Advance(62000);
          advanced = true;
        }
      });

  EXPECT_EQ(outcome, kStallAfter);
  EXPECT_FALSE(QFileInfo::exists(TargetPath(".flv")));
  const QByteArray kept = ReadAll(TargetPath(".flv.bc"));
  EXPECT_EQ(kept, media.left(kept.size()));
}

}  // namespace
}  // namespace engine_test
