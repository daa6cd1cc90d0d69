// The walk over a task's addresses: how entries are prepared and probed, what a failure leads to,
// and the renewals that replace expired addresses.
#include <QFileInfo>
#include <QRandomGenerator>

#include "engine/renewal/service_renewal.h"
#include "engine/transfer/address_probe.h"
#include "engine_fixture.h"
#include "loopback_port.h"
#include "platform/md5.h"

namespace engine_test {
namespace {

constexpr char kFinalFailure[] = "全部下载失败,请稍后选中本任务点击重新解析按钮更新地址试试";

class WalkTest : public EngineTest {
 protected:
  // Messages without the task label.
  QStringList Messages() const {
    QStringList messages;
    for (const auto& row : host.rows) messages << row.second.mid(QString::fromUtf8(kLabel).size());
    return messages;
  }
  int CountMessage(const char* text) const { return Messages().count(QString::fromUtf8(text)); }
  // A YOUKU task of one address, off the service host by name and on it by address, renewed
  // through the service path `renewal`.
  tasks::Rmusic& YoukuTaskRenewedBy(const QString& renewal) {
    tasks::Rmusic& task = NewTask();
    task.SourceKey.set("YOUKU");
    task.Addresses.set(
        {QStringLiteral("http://localhost:%1/yk/old.flv").arg(service.port()).toLatin1()});
    task.RenewBase.set(service.Url(renewal + "?keyUrl=old-clip").toLatin1());
    return task;
  }

  QList<integration::RecordedRequest> RequestsFor(const QByteArray& method,
                                                  const QByteArray& path) const {
    QList<integration::RecordedRequest> found;
    for (const auto& request : MediaRequests())
      if (request.method == method && request.target.startsWith(path)) found << request;
    return found;
  }
};

// Counts the per-site resolver's calls; it leaves the addresses as they are.
class CountingResolver : public engine::LaterBranches {
 public:
  void ResolveAddress(engine::DownloadRun&) override { ++calls; }
  std::atomic<int> calls{0};
};

TEST(ExtensionFromAnswer, TakesTheRedirectThenTheContentTypeElseTheStoredExtension) {
  struct Case {
    const char* location;
    const char* headers;
    int status;
    const char* expected;
  };
  const Case cases[] = {
      {"http://m.example/a/b.MP4?x=1.flv", "Content-Type: video/flv\r\n", 200, ".mp4"},
      {"http://m.example/a/b.m4v", "", 200, ".m4v"},
      {"http://m.example/a/b.mp4", "", 403, ".stored"},
      {"", "Content-Type: video/mp4\r\n", 403, ".mp4"},
      {"http://m.example/a/b.php", "Content-Type: video/f4v\r\n", 200, ".f4v"},
      {"", "Content-Type: video/m4v\r\n", 200, ".m4v"},
      {"", "Content-Type: video/flv\r\n", 404, ".flv"},
      {"", "Content-Type: application/octet-stream\r\n", 200, ""},
      {"http://m.example/v.x/file", "Content-Type: application/octet-stream\r\n", 404, ".stored"},
      {"", "Content-Type: text/html\r\n", 200, ".flv"},
      {"", "Content-Type: text/html\r\n", 404, ".stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.location) + " | " + c.headers + std::to_string(c.status));
    EXPECT_EQ(engine::ExtensionFromAnswer(c.location, c.headers, c.status, ".stored"), c.expected);
  }
}

TEST(ServiceRenewalRequest, SignsTheKeyAddressWithTheSalt) {
  const QByteArray base = "http://parse.example/renew?id=7&keyUrl= http://v.example/a?b=1 ";
  EXPECT_EQ(engine::ServiceRenewalRequest(base, "salt"),
            base + "&fsn=" + platform::Md5Hex("salthttp://v.example/a?b=1"));
  EXPECT_EQ(engine::ServiceRenewalRequest("http://parse.example/renew?id=7", "salt"),
            "http://parse.example/renew?id=7&fsn=" + platform::Md5Hex("salt"));
}

// Dead first entries give way to the next one with the table's message; the worker never saw an
// answer from them, so each costs one renewal that a task without a renewal address skips.
TEST_F(WalkTest, DeadFirstAddressesGiveWayToTheNextEntry) {
  struct Case {
    const char* name;
    QString deadAddress;
    std::map<std::string, std::string> rule;
    const char* message;
  };
  const QString refused =
      QStringLiteral("http://127.0.0.1:%1/gone/a.flv").arg(integration::FreeLoopbackPort());
  const Case cases[] = {
      {"connection refused", refused, {}, "无法与目标建立连接,正在自动切换下一个地址0"},
      {"not found",
       service.Url("/dead/missing.flv"),
       {},
       "无法与目标建立连接,正在自动切换下一个地址0"},
      {"a page",
       service.Url("/dead/page.flv"),
       {{"html", "1"}, {"body", "<html><body>moved</body></html>"}},
       "无法与目标建立连接,正在自动切换下一个地址200"},
  };
  settings.serviceDomain = "parse.invalid";  // every address is probed
  const QByteArray media = FlvBytes(300000);
  service.WriteFile("live/a.flv", media);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.rows.clear();
    QFile::remove(TargetPath(".flv"));
    if (!c.rule.empty()) service.SetRule("/dead/page.flv", c.rule);
    tasks::Rmusic& task = NewTask();
    task.Addresses.set({c.deadAddress.toLatin1(), service.Url("/live/a.flv").toLatin1()});

    RunWorker(task);

    EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
    EXPECT_EQ(task.Status.get(), QStringLiteral("完成"));
    EXPECT_EQ(CountMessage(c.message), 1) << Messages().join('\n').toStdString();
  }
}

TEST_F(WalkTest, TheLastEntryFailsSevenTimesWithARenewalAddressAndOnceWithout) {
  struct Case {
    const char* name;
    QByteArray renewUrl;
    int lastEntryFailures;
    int renewals;
    bool finalMessage;
  };
  const Case cases[] = {
      {"with a renewal address", "http://resolver.example/renew", 7, 6, true},
      {"without one", "", 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.rows.clear();
    auto resolver = std::make_shared<CountingResolver>();
    branches = resolver;
    tasks::Rmusic& task = NewTask();
    const QByteArray last = service.Url("/last/missing.flv").toLatin1();
    task.Addresses.set({service.Url("/first/missing.flv").toLatin1(), last});
    task.RenewUrl.set(c.renewUrl);

    RunWorker(task);

    // Every attempt names its address.
    EXPECT_EQ(Messages().count(QString::fromLatin1(last)), c.lastEntryFailures);
    EXPECT_EQ(CountMessage("重新获取数据......"), c.renewals);
    EXPECT_EQ(CountMessage(kFinalFailure), c.finalMessage ? 1 : 0);
    bool failedAtLevelOne = false;
    for (const auto& row : host.rows) failedAtLevelOne |= row.first == 1;
    EXPECT_EQ(failedAtLevelOne, c.finalMessage);
    // Once at the start, then once per renewal.
    EXPECT_EQ(resolver->calls.load(), c.renewUrl.isEmpty() ? 0 : 1 + c.renewals);
    EXPECT_EQ(task.Status.get(), QStringLiteral("失败"));
  }
}

TEST_F(WalkTest, OnlyAddressesOffTheServiceHostAreProbed) {
  struct Case {
    const char* domain;
    bool probed;
  };
  const Case cases[] = {{"127.0.0.1", false}, {"parse.invalid", true}};
  const QByteArray media = FlvBytes(300000);
  service.WriteFile("probe/a.flv", media);
  settings.probeReferer = "http://media.example/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.domain);
    settings.serviceDomain = c.domain;
    QFile::remove(TargetPath(".flv"));
    tasks::Rmusic& task = NewTask(service.Url("/probe/a.flv"));
    const qsizetype before = MediaRequests().size();

    RunWorker(task);

    EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
    const QList<integration::RecordedRequest> requests = MediaRequests().mid(before);
    QList<integration::RecordedRequest> heads;
    for (const auto& request : requests)
      if (request.method == "HEAD") heads << request;
    if (!c.probed) {
      EXPECT_TRUE(heads.isEmpty());
      continue;
    }
    // The address probe, then the first liveness probe found it alive.
    ASSERT_EQ(heads.size(), 2);
    EXPECT_EQ(heads[0].Header("Referer"), settings.probeReferer);
    EXPECT_EQ(heads[0].Header("Accept"), "*/*");
    EXPECT_TRUE(heads[0].Header("User-Agent").contains("Chrome/86.0.4240.75"));
    EXPECT_EQ(heads[1].Header("Cache-Control"), "no-cache");
  }
}

TEST_F(WalkTest, AnExpiredAddressIsReplacedByTheSignedServiceRenewal) {
  const QByteArray media = FlvBytes(400000);
  service.WriteFile("yk/fresh.flv", media);
  service.SetRule("/renew", {{"redirect", service.Url("/yk/fresh.flv").toStdString()}});
  tasks::Rmusic& task = YoukuTaskRenewedBy("/renew");

  RunWorker(task);

  EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
  ASSERT_EQ(RequestsFor("HEAD", "/").size(), 1);  // the expiry probe; no liveness probes after it
  const QList<integration::RecordedRequest> renewals = RequestsFor("GET", "/renew");
  ASSERT_FALSE(renewals.isEmpty());
  EXPECT_TRUE(
      renewals.first().target.endsWith("&fsn=" + platform::Md5Hex(service.salt() + "old-clip")));
  EXPECT_EQ(task.Addresses.get().size(), 11);
}

TEST_F(WalkTest, AQqAddressGetsTheFreshKey) {
  const QByteArray media = FlvBytes(200000);
  service.WriteFile("qq/v.flv", media);
  struct Case {
    const char* address;
    const char* requested;
  };
  const Case cases[] = {
      {"/qq/v.flv?a=1&vkey=OLDKEY&b=2", "/qq/v.flv?a=1&vkey=NEWKEY&b=2"},
      {"/qq/v.flv?a=2", "/qq/v.flv?a=2"},  // nothing to replace: the address list is renewed all the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    service.Reset();
    service.SetRule("/qq/key", {{"body", "<root><key> NEWKEY </key></root>"}});
    QFile::remove(TargetPath(".flv"));
    tasks::Rmusic& task = NewTask(service.Url(c.address));
    task.SourceKey.set("QQ");
    task.RenewUrl.set(service.Url("/qq/key").toLatin1().toBase64());

    RunWorker(task);

    EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
    const QList<integration::RecordedRequest> gets = RequestsFor("GET", "/qq/v.flv");
    ASSERT_EQ(gets.size(), 1);
    EXPECT_EQ(gets.first().target, c.requested);
    EXPECT_EQ(task.Addresses.get(), tasks::AddressLines(11, service.Url(c.requested).toLatin1()));
  }
}

TEST_F(WalkTest, AFailedPptvAttemptRepairsTheKeyOfEveryAddress) {
  struct Case {
    const char* name;
    bool keyPage;
  };
  for (const Case& c : {Case{"key page missing", false}, Case{"key page answers", true}}) {
    SCOPED_TRACE(c.name);
    host.rows.clear();
    service.SetRule("/util/pptv_key.php",
                    c.keyPage ? std::map<std::string, std::string>{{"body", "NEWKEY"}}
                              : std::map<std::string, std::string>{{"status", "404"}});
    tasks::Rmusic& task = NewTask();
    task.SourceName.set(QStringLiteral("PPTV"));
    task.LastUrl.set(QStringLiteral("http://pp.example/play?key=OLDKEY"));
    task.Addresses.set({service.Url("/pp/missing.flv?key=OLDKEY").toLatin1(),
                        service.Url("/pp/other.flv?key=OLDKEY").toLatin1()});

    RunWorker(task);

    EXPECT_EQ(CountMessage("修复地址key出现错误"), c.keyPage ? 0 : 2);
    if (!c.keyPage) continue;
    EXPECT_TRUE(task.LastUrl.get().contains(QStringLiteral("key=NEWKEY&type=web.fpp")));
    EXPECT_EQ(RequestsFor("GET", "/pp/other.flv?key=NEWKEY&type=web.fpp").size(), 1);
  }
}

TEST_F(WalkTest, ARedirectLoopEndsTheProbesAndTheNextEntryIsTaken) {
  settings.serviceDomain = "parse.invalid";
  service.SetRule("/loop/a.flv", {{"redirect", service.Url("/loop/a.flv").toStdString()}});
  const QByteArray media = FlvBytes(300000);
  service.WriteFile("live/a.flv", media);
  tasks::Rmusic& task = NewTask();
  task.Addresses.set(
      {service.Url("/loop/a.flv").toLatin1(), service.Url("/live/a.flv").toLatin1()});

  RunWorker(task);

  EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
  EXPECT_EQ(CountMessage("无法与目标建立连接,正在自动切换下一个地址0"), 1);
}

// A probe answer whose head is absurd fails that probe; the entry gives way to the next one.
TEST_F(WalkTest, AbsurdProbeHeadersEndTheAttemptWithItsFailure) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> rule;
  };
  const Case cases[] = {
      {"negative length", {{"content_length", "-5"}}},
      {"huge length", {{"content_length", "99999999999999999999999"}}},
      {"header line of 1 MiB", {{"header_bytes", "1048576"}}},
  };
  settings.serviceDomain = "parse.invalid";
  const QByteArray media = FlvBytes(300000);
  service.WriteFile("live/a.flv", media);
  service.WriteFile("odd/a.flv", FlvBytes(300000));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(TargetPath(".flv"));
    service.SetRule("/odd/a.flv", c.rule);
    tasks::Rmusic& task = NewTask();
    task.Addresses.set(
        {service.Url("/odd/a.flv").toLatin1(), service.Url("/live/a.flv").toLatin1()});

    RunWorker(task);

    EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
    EXPECT_EQ(task.Status.get(), QStringLiteral("完成"));
  }
}

// An address that expires in the middle of a download: the next run finds it expired before its
// transfer, and the service's renewal brings the rest of the file.
TEST_F(WalkTest, AnAddressThatExpiresMidwayIsRenewedAndTheFileResumed) {
  const QByteArray media = FlvBytes(3000000);
  service.WriteFile("yk/old.flv", media);
  service.WriteFile("yk/fresh.flv", media);
  // The expiry probe, the address probe, the resume probe and one transfer that breaks off; then
  // the address is gone.
  service.SetRule("/yk/old.flv", {{"drop_after", "1500000"}, {"expire_after_requests", "4"}});
  service.SetRule("/renew", {{"redirect", service.Url("/yk/fresh.flv").toStdString()}});
  tasks::Rmusic& task = YoukuTaskRenewedBy("/renew");

  RunWorker(task);
  ASSERT_GT(QFileInfo(TargetPath(".flv.bc")).size(), 1000000);
  RunWorker(task);

  EXPECT_EQ(ReadAll(TargetPath(".flv")), media);
  const QList<integration::RecordedRequest> fresh = RequestsFor("GET", "/yk/fresh.flv");
  ASSERT_FALSE(fresh.isEmpty());
  EXPECT_NE(fresh.last().Header("Range"), "");
}

// The connection drops at a random point of every attempt, twenty times. A dropped attempt gives
// way to the next entry, so the task is started again when its list is used up, as a user would;
// every attempt resumes where the temporary file ends.
TEST_F(WalkTest, AFileCompletesThroughTwentyDroppedConnections) {
  constexpr int kDrops = 20;
  constexpr int kMostRuns = kDrops + 1;
  constexpr qint64 kLongestPiece = 2 * 1024 * 1024;  // twenty pieces stay short of the file
  const QByteArray media = FlvBytes(50 * 1024 * 1024);
  service.WriteFile("big/a.flv", media);
  // Bytes still in the 100,000-byte write buffer when a connection drops are fetched again, so
  // the first piece must reach the file for the second attempt to resume: every piece is longer.
  constexpr qint64 kShortestPiece = 100001;
  auto dropSoon = [&] {
    const qint64 after = kShortestPiece + QRandomGenerator::global()->bounded(kLongestPiece);
    service.SetRule("/big/a.flv", {{"drop_after", std::to_string(after)}});
  };
  int drops = 0;
  dropSoon();
  host.onRow = [&](const QString& row) {
    if (!row.contains(QStringLiteral("下载过程中出现异常("))) return;
    // The worker waits while its line is shown, so the next rule is in place before it asks again.
    if (++drops < kDrops)
      dropSoon();
    else
      service.SetRule("/big/a.flv", {{"drop_after", "2000000000"}});  // past the end
  };
  // The primary and backup addresses, then the current one twice.
  tasks::Rmusic& task = NewTask();
  task.Addresses.set(tasks::AddressLines(4, service.Url("/big/a.flv").toLatin1()));

  for (int run = 0; run < kMostRuns && task.Status.get() != QStringLiteral("完成"); ++run)
    RunWorker(task);

  EXPECT_EQ(drops, kDrops);
  EXPECT_EQ(task.Status.get(), QStringLiteral("完成"));
  EXPECT_TRUE(ReadAll(TargetPath(".flv")) == media);
  // No attempt started again from the beginning.
  int fromTheStart = 0;
  for (const auto& request : RequestsFor("GET", "/big/a.flv"))
    fromTheStart += request.Header("Range").isEmpty() || request.Header("Range") == "bytes=0-";
  EXPECT_EQ(fromTheStart, 1);
}

}  // namespace
}  // namespace engine_test
