// A playlist download killed at random moments while segments break off: every run goes on from
// the temporary file and the segment files, and the last one leaves the whole stream.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include "headless_program.h"
#include "maker_service_fixture.h"
#include "support/sandbox.h"

namespace {

constexpr int kSegments = 24;
constexpr int kSegmentBytes = 256 * 1024;
constexpr int kKilledRounds = 8;
constexpr int kLongestDownloadMs = 150;
constexpr int kDropOneIn = 4;

QByteArray SegmentBytes(int n) {
  QByteArray bytes(kSegmentBytes, '\0');
  for (int i = 0; i < kSegmentBytes; ++i)
    bytes[i] = static_cast<char>((i * 29 + n * 101 + i / 997) & 0xFF);
  return bytes;
}

std::string SegmentPath(int n) { return "/hls/" + std::to_string(n) + ".ts"; }

class PlaylistKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service.InstallDeployment();
    QString playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n";
    for (int n = 0; n < kSegments; ++n) {
      service.WriteFile(QString::fromStdString(SegmentPath(n)).mid(1), SegmentBytes(n));
      playlist += QStringLiteral("#EXTINF:2,\n%1.ts\n").arg(n);
    }
    service.WriteFile("hls/list.m3u8", (playlist + "#EXT-X-ENDLIST\n").toUtf8());
    service.WriteCatalogueFile(
        "322.answer",
        "<R>直播回放\n<T>2\n<F>{base}/album/322.htm\n"
        "<$>\n<X>9401\n<N>回放\n<P>优酷网\n<PE>YOUKU\n<QX>high\n<TK>M3U8\n"
        "<ORG>{base}/show/9401.htm\n<EXPLODEID>1\n<U>{base}/hls/list.m3u8\n<&>\n");
    service.WriteCatalogueFile("322.page", "{base}/album/322.htm\n");
  }

  // Bytes of the clip on disk: the temporary file, segment files and the finished file.
  qint64 Progress() const {
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(album).entryInfoList({"9401.*"}, QDir::Files))
      bytes += file.size();
    return bytes;
  }

  integration::MakerService service;
  const QString album = testing_support::SandboxHome() + "FDownload/直播回放/";
};

TEST_F(PlaylistKillTest, TheStreamComesOutWholeThroughKillsAndBrokenSegments) {
  for (int round = 0; round < kKilledRounds; ++round) {
    SCOPED_TRACE(round);
    // Some segments break off somewhere this round; they are fetched again from their start.
    service.Reset();
    for (int n = 0; n < kSegments; ++n)
      if (QRandomGenerator::global()->bounded(kDropOneIn) == 0)
        service.SetRule(
            SegmentPath(n),
            {{"drop_after", std::to_string(QRandomGenerator::global()->bounded(kSegmentBytes))}});
    QProcess program;
    integration::StartHeadless(program, album, "dud00322.exe");
    integration::KillAtRandomMoment(
        program, [&] { return Progress(); }, kLongestDownloadMs);
  }
  service.Reset();
  QProcess program;
  integration::StartHeadless(program, album, "dud00322.exe");
  EXPECT_EQ(integration::WaitForExit(program), 0) << program.readAll().toStdString();

  QByteArray stream;
  for (int n = 0; n < kSegments; ++n) stream += SegmentBytes(n);
  const QStringList left = QDir(album).entryList({"9401.*"}, QDir::Files);
  ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();  // no temporary or segment file
  EXPECT_TRUE(left.first().endsWith(".mp4")) << left.first().toStdString();
  EXPECT_TRUE(integration::FileBytes(album + left.first()) == stream);
}

}  // namespace
