// One worker thread over one task, from its addresses to the end of its run.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine_fixture.h"
#include "platform/process_runner.h"

namespace engine_test {
namespace {

using WorkerRunTest = EngineTest;

bool AnyRowAtLevel(const RecordingHost& host, int level) {
  for (const auto& row : host.rows)
    if (row.first == level) return true;
  return false;
}

TEST_F(WorkerRunTest, DownloadsChecksAndMarksTheTaskComplete) {
  const QByteArray media = FlvBytes(700000);
  service.WriteFile("clip/a.flv", media);
  controls.successSound = true;
  tasks::Rmusic& task = NewTask(service.Url("/clip/a.flv"));

  RunWorker(task);

  EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
  EXPECT_FALSE(QFileInfo::exists(TargetPath(".flv.bc")));
  EXPECT_EQ(task.Status.get(), QStringLiteral("完成"));
  EXPECT_EQ(task.Done.load(), task.TotalSize.load());
  EXPECT_EQ(task.LastStatusCode.get(), QStringLiteral("200"));
  EXPECT_EQ(task.WorkerAttached.load(), tasks::kFlagClear);
  EXPECT_EQ(host.sounds, 1);
  ASSERT_FALSE(host.rows.isEmpty());
  for (const auto& row : host.rows) EXPECT_TRUE(row.second.startsWith(QString::fromUtf8(kLabel)));
}

TEST_F(WorkerRunTest, APausedTaskEndsAtOnceWithoutFailing) {
  service.WriteFile("clip/a.flv", FlvBytes(5000));
  tasks::Rmusic& task = NewTask(service.Url("/clip/a.flv"));
  task.PauseRequest = tasks::kFlagSet;
  task.Status.set(QStringLiteral("暂停"));

  RunWorker(task);

  EXPECT_TRUE(MediaRequests().isEmpty());
  EXPECT_EQ(task.Status.get(), QStringLiteral("暂停"));
  EXPECT_EQ(task.WorkerAttached.load(), tasks::kFlagClear);
  EXPECT_EQ(task.Stopping.load(), tasks::kFlagClear);
}

// A pause that cuts a transfer short is no failure of the address: nothing says it was.
TEST_F(WorkerRunTest, APauseMidTransferLogsNoFailure) {
  service.WriteFile("clip/a.flv", FlvBytes(700000));
  service.SetRule("/clip/a.flv", {{"stall_after", "8192"}});
  tasks::Rmusic& task = NewTask(service.Url("/clip/a.flv"));

  RunWorker(task, [&] {
    if (task.PauseRequest == tasks::kFlagClear && task.Done.load() > 0)
      task.PauseRequest = tasks::kFlagSet;
  });

  EXPECT_NE(task.Status.get(), QStringLiteral("失败"));
  for (const auto& row : host.rows) EXPECT_FALSE(row.second.contains("切换下一个地址")) << row.second.toStdString();
  EXPECT_FALSE(MediaRequests().isEmpty());
}

// The start tick may give a task its next worker before the last one's deferred delete has run;
// that delete must leave the new worker's flags alone, or a later tick adds a second worker.
TEST_F(WorkerRunTest, ALateDeleteOfTheLastWorkerLeavesTheNextOnesFlags) {
  tasks::Rmusic& task = NewTask(service.Url("/clip/a.flv"));
  task.PauseRequest = tasks::kFlagSet;  // the first run ends at once
  engine::TDownload* first = NewWorker(task);
  bool firstGone = false;
  QObject::connect(first, &QObject::destroyed, [&firstGone] { firstGone = true; });
  first->start();
  ASSERT_TRUE(first->wait(60000));
  ASSERT_FALSE(firstGone);
  EXPECT_EQ(task.WorkerAttached.load(), tasks::kFlagClear);

  task.PauseRequest = tasks::kFlagClear;
  engine::TDownload* second = NewWorker(task);
  task.Stopping = tasks::kFlagSet;
  for (int i = 0; i < 1000 && !firstGone; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  ASSERT_TRUE(firstGone);

  EXPECT_EQ(task.WorkerAttached.load(), tasks::kFlagSet);
  EXPECT_EQ(task.Stopping.load(), tasks::kFlagSet);
  delete second;
}

// A folder that cannot hold the file: a few tries, then the task fails with the folder and why.
TEST_F(WorkerRunTest, AFileThatCannotBeCreatedEndsTheRunWithItsReason) {
  service.WriteFile("clip/a.flv", FlvBytes(5000));
  WriteAll(album.path() + "/not-a-folder", "a file");
  const QString readOnly = album.path() + "/read-only/";
  ASSERT_TRUE(QDir().mkpath(readOnly));
  const ImmutableFolder immutable(readOnly);
  struct Case {
    QString folder;
    const char* reason;
  };
  QList<Case> cases = {{album.path() + "/not-a-folder/", "下载目录不是文件夹"}};
  if (immutable.held()) cases.append({readOnly, "没有写入权限"});
  else std::printf("no immutable folders here: the read-only case is left out\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    host.rows.clear();
    settings.albumFolder = c.folder;
    tasks::Rmusic& task = NewTask(service.Url("/clip/a.flv"));

    RunWorker(task);

    EXPECT_EQ(task.Status.get(), QStringLiteral("失败"));
    EXPECT_TRUE(MediaRequests().isEmpty());
    ASSERT_FALSE(host.rows.isEmpty());
    EXPECT_EQ(host.rows.last().first, 1);
    EXPECT_TRUE(host.rows.last().second.contains(c.folder));
    EXPECT_TRUE(host.rows.last().second.contains(QString::fromUtf8(c.reason)));
    EXPECT_LT(host.rows.size(), 20);
  }
}

// Writes refused by the system (a file size limit here; a full disk alike) are no success: the
// file keeps what it took, is never renamed, and the task fails with the reason.
TEST_F(WorkerRunTest, AWriteThatFailsNeverLeavesAShortFileComplete) {
  const QByteArray media = FlvBytes(3000000);
  service.WriteFile("clip/a.flv", media);
  constexpr qint64 kLimit = 1000000;
  const int exitCode = platform::RunAndWait(
      QStringLiteral("\"%1\" \"%2\" \"%3\" %4")
          .arg(QStringLiteral(WRITE_LIMIT_CHILD), service.Url("/clip/a.flv"), album.path())
          .arg(kLimit));

  ASSERT_EQ(exitCode, 0);
  EXPECT_EQ(ReadAll(album.path() + "/status.txt"), QStringLiteral("失败").toUtf8());
  EXPECT_FALSE(QFileInfo::exists(TargetPath(".flv")));
  EXPECT_EQ(ReadAll(TargetPath(".flv.bc")), media.left(kLimit));
  const QByteArray log = ReadAll(album.path() + "/log.txt");
  EXPECT_TRUE(log.contains(QStringLiteral("文件超过系统允许的大小").toUtf8())) << log.toStdString();
  const QList<QByteArray> rows = log.split('\n');
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const QByteArray& row) {
    return row.startsWith("1 ");  // a failure row
  })) << log.toStdString();
}

TEST_F(WorkerRunTest, AnExistingTargetIsCompleteWithoutARequest) {
  service.WriteFile("clip/a.flv", FlvBytes(5000));
  tasks::Rmusic& task = NewTask(service.Url("/clip/a.flv"));
  WriteAll(TargetPath(".flv"), FlvBytes(3000));
  WriteAll(TargetPath(".flv.bc"), FlvBytes(2000));

  RunWorker(task);

  EXPECT_TRUE(MediaRequests().isEmpty());
  EXPECT_EQ(task.Status.get(), QStringLiteral("完成"));
  EXPECT_FALSE(QFileInfo::exists(TargetPath(".flv.bc")));
  EXPECT_EQ(ReadAll(TargetPath(".flv")), FlvBytes(3000));
}

TEST_F(WorkerRunTest, AnAddressOfTwentyCharactersIsNeverRequested) {
  const QByteArray media = FlvBytes(5000);
  service.WriteFile("clip/a.flv", media);
  const QByteArray shortAddress = "http://127.0.0.1/a.f";
  ASSERT_EQ(shortAddress.size(), 20);
  tasks::Rmusic& task = NewTask();
  task.Addresses.set({shortAddress, service.Url("/clip/a.flv").toLatin1()});

  RunWorker(task);

  EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
  for (const auto& row : host.rows) EXPECT_FALSE(row.second.endsWith(shortAddress));
  EXPECT_FALSE(MediaRequests().isEmpty());
}

// Runs that end without success and without a pause leave the task failed, so its row does not
// hold a download slot for ever; none of them adds a failure line of its own.
TEST_F(WorkerRunTest, ARunThatEndsWithoutSuccessLeavesTheTaskFailed) {
  struct Case {
    const char* name;
    QString address;  // empty: the task has no address at all
  };
  const Case cases[] = {
      {"no address", {}},
      {"walk runs off the end of its list", service.Url("/clip/missing.flv")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.rows.clear();
    tasks::Rmusic& task = NewTask(c.address);
    task.Status.set(QStringLiteral("等待"));

    RunWorker(task);

    EXPECT_EQ(task.Status.get(), QStringLiteral("失败"));
    EXPECT_FALSE(AnyRowAtLevel(host, 1));
    EXPECT_FALSE(QFileInfo::exists(TargetPath(".flv")));
    EXPECT_EQ(task.WorkerAttached.load(), tasks::kFlagClear);
  }
}

// The per-site resolver learns the file's total; the file then comes range by range.
class KnownTotal : public engine::LaterBranches {
 public:
  explicit KnownTotal(qint64 total) : total_(total) {}
  void ResolveAddress(engine::DownloadRun& run) override { run.FContentRangeTotal = total_; }

 private:
  qint64 total_;
};

TEST_F(WorkerRunTest, XunleiFileComesInThreeRangedAttempts) {
  const QByteArray media = FlvBytes(1200000);
  service.WriteFile("xl/a.flv", media);
  branches = std::make_shared<KnownTotal>(media.size());
  tasks::Rmusic& task = NewTask(service.Url("/xl/a.flv"));
  task.SourceKey.set("XUNLEI");
  task.RenewUrl.set("http://resolver.example/xl");

  RunWorker(task);

  EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
  EXPECT_EQ(task.Status.get(), QStringLiteral("完成"));
  QList<QByteArray> ranges;
  for (const auto& request : MediaRequests()) ranges.append(request.Header("Range"));
  EXPECT_EQ(ranges,
            (QList<QByteArray>{"bytes=0-500000", "bytes=500001-1000001", "bytes=1000002-1199999"}));
}

}  // namespace
}  // namespace engine_test
