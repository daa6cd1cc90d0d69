// The program, killed at random moments of an album download and started again, finishes every
// file from what its temporary files already hold.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include "headless_program.h"
#include "maker_service_fixture.h"
#include "platform/registry.h"
#include "support/sandbox.h"

namespace {

using integration::KillNow;
using integration::WaitUntil;

constexpr int kSegments = 4;
constexpr int kSegmentBytes = 6 * 1024 * 1024;
constexpr int kKilledRounds = 10;
constexpr qint64 kResumedFloor = 1000000;
constexpr int kLongestDownloadMs = 150;
constexpr int kShortestPiece = 200000;
constexpr int kMostExtraPiece = 1024 * 1024;

// An FLV head, then bytes that differ from segment to segment.
QByteArray SegmentBytes(int n) {
  QByteArray bytes("FLV\x01\x05\x00\x00\x00\x09", 9);
  bytes.resize(kSegmentBytes);
  for (int i = 9; i < kSegmentBytes; ++i)
    bytes[i] = static_cast<char>((i * 131 + n * 7 + i / 4093) & 0xFF);
  return bytes;
}

QString MediaPath(int n) {
  return QStringLiteral("kill/9301-%1.flv").arg(n, 4, 10, QLatin1Char('0'));
}
std::string RulePath(int n) { return "/" + MediaPath(n).toStdString(); }
QString TargetName(int n) {
  return QStringLiteral("9301.优酷网-第一集-%1.flv").arg(n, 4, 10, QLatin1Char('0'));
}

class WalkKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service.InstallDeployment();
    QString answer = QStringLiteral("<R>续传专辑\n<T>2\n<F>{base}/album/321.htm\n");
    for (int n = 1; n <= kSegments; ++n) {
      service.WriteFile(MediaPath(n), SegmentBytes(n));
      answer += QStringLiteral(
                    "<$>\n<X>9301\n<N>第一集-%1\n<P>优酷网\n<PE>YOUKU\n<QX>high\n"
                    "<ORG>{base}/show/9301.htm\n<EXPLODEID>%2\n<U>{base}/%3\n<&>\n")
                    .arg(n, 4, 10, QLatin1Char('0'))
                    .arg(n)
                    .arg(MediaPath(n));
    }
    service.WriteCatalogueFile("321.answer", answer);
    service.WriteCatalogueFile("321.page", "{base}/album/321.htm\n");
  }

  void Start(QProcess& program) { integration::StartHeadless(program, album, "dud00321.exe"); }

  qint64 TempSize(int n) const { return QFileInfo(album + TargetName(n) + ".bc").size(); }
  // Bytes of the album on disk, finished or not.
  qint64 Progress() const {
    qint64 bytes = 0;
    for (int n = 1; n <= kSegments; ++n) {
      const QFileInfo target(album + TargetName(n));
      bytes += target.exists() ? target.size() : TempSize(n);
    }
    return bytes;
  }

  integration::MakerService service{integration::MakerServiceOptions{.demo = true}};
  const QString album = testing_support::SandboxHome() + "FDownload/续传专辑/";
};

TEST_F(WalkKillTest, EveryFileCompletesThroughKillsAndResumesItsTemporaryFile) {
  // First a deterministic kill: the second segment breaks off after 1.5 MB (the others earlier) and
  // the program dies once more than 1,000,000 bytes of it are on disk.
  for (int n = 1; n <= kSegments; ++n)
    service.SetRule(RulePath(n), {{"drop_after", n == 2 ? "1500000" : "1000000"}});
  {
    QProcess program;
    Start(program);
    WaitUntil(program, [&] { return TempSize(2) > kResumedFloor; });
    KillNow(program);
  }
  const qint64 held = TempSize(2);
  ASSERT_GT(held, kResumedFloor);
  const qsizetype before = service.Requests().size();

  for (int round = 0; round < kKilledRounds; ++round) {
    SCOPED_TRACE(round);
    // Every answer breaks off at a random point (past one write of the program's buffer), so a
    // round ends with segments still open however fast the loopback is.
    for (int n = 1; n <= kSegments; ++n)
      service.SetRule(
          RulePath(n),
          {{"drop_after", std::to_string(kShortestPiece +
                                         QRandomGenerator::global()->bounded(kMostExtraPiece))}});
    QProcess program;
    Start(program);
    integration::KillAtRandomMoment(program, [&] { return Progress(); }, kLongestDownloadMs);
  }
  // A break past the end of every file: the rules stand but no longer bite.
  for (int n = 1; n <= kSegments; ++n) service.SetRule(RulePath(n), {{"drop_after", "2000000000"}});
  QProcess program;
  Start(program);
  EXPECT_EQ(integration::WaitForExit(program), 0) << program.readAll().toStdString();

  for (int n = 1; n <= kSegments; ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(integration::FileBytes(album + TargetName(n)) == SegmentBytes(n));
  }
  // The first request of the cut-off segment after that kill went on from its temporary file.
  const QByteArray path = MediaPath(2).prepend('/').toLatin1();
  QByteArray firstRange;
  for (const auto& request : service.Requests().mid(before)) {
    if (request.method != "GET" || request.target != path) continue;
    const QByteArray range = request.Header("Range");
    if (range == "bytes=100-200") continue;  // the resume probe
    firstRange = range;
    break;
  }
  ASSERT_TRUE(firstRange.startsWith("bytes=")) << firstRange.toStdString();
  EXPECT_GE(firstRange.mid(6, firstRange.indexOf('-') - 6).toLongLong(), held);
}

}  // namespace
