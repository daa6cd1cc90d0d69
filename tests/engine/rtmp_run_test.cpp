// A real RTMP round trip: nginx's RTMP module serves a clip on loopback, the worker records it
// through the downloader (Debian's rtmpdump under the name the program runs), and a recording cut
// off in the middle of a tag is repaired and resumed into a file that plays whole.
#include <QFile>
#include <QProcess>

#include "engine/engine_branches.h"
#include "engine/rtmp/rtmp_download.h"
#include "engine_fixture.h"
#include "nginx_rtmp_fixture.h"
#include "tasks/status_texts.h"

namespace engine_test {
namespace {

double DurationOf(const QString& path) {
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
  probe.waitForFinished(30000);
  return probe.readAllStandardOutput().trimmed().toDouble();
}

bool DecodesWhole(const QString& path) {
  QProcess decode;
  decode.start("ffmpeg", {"-v", "error", "-xerror", "-i", path, "-f", "null", "-"});
  decode.waitForFinished(60000);
  return decode.exitStatus() == QProcess::NormalExit && decode.exitCode() == 0;
}

class RtmpRunTest : public EngineTest {
 protected:
  RtmpRunTest() {
    branches = std::make_shared<engine::EngineBranches>();
    settings.toolFolder = album.path() + "/tools/";
    QDir().mkpath(settings.toolFolder);
    const QString downloader = settings.toolFolder + engine::kRtmpDownloader;
    QFile::copy(RTMPDUMP_PATH, downloader);
    QFile::setPermissions(downloader, QFile::permissions(downloader) | QFile::ExeOwner);
    // Six seconds at 4 Mbit/s: half of it is more than the temporary file a new attempt keeps.
    QProcess encode;
    encode.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25",
                            "-f", "lavfi", "-i", "sine=frequency=440", "-t", "6", "-c:v", "libx264",
                            "-preset", "ultrafast", "-b:v", "4M", "-pix_fmt", "yuv420p", "-c:a", "aac",
                            "-movflags", "+faststart", nginx.MediaFolder() + "/clip.mp4"});
    encode.waitForFinished(60000);
  }
  QStringList Messages() const {
    QStringList messages;
    for (const auto& row : host.rows) messages << row.second;
    return messages;
  }

  integration::NginxRtmp nginx;
};

TEST_F(RtmpRunTest, AStreamIsRecordedAndACutRecordingResumesIntoAWholeFile) {
  const double source = DurationOf(nginx.MediaFolder() + "/clip.mp4");
  ASSERT_GT(source, 1.0);
  tasks::Rmusic& first = NewTask(nginx.Url("mp4:clip.mp4"));
  RunWorker(first);
  ASSERT_EQ(first.Status.get(), tasks::status::kCompleted) << Messages().join('\n').toStdString();
  const QByteArray whole = ReadAll(TargetPath(".flv"));
  EXPECT_NEAR(DurationOf(TargetPath(".flv")), source, 0.2);

  // Cut off inside a tag, as a pause or a dropped connection leaves it.
  QFile::remove(TargetPath(".flv"));
  WriteAll(TargetPath(".flv") + ".bc", whole.left(whole.size() / 2 + 5));
  host.rows.clear();
  tasks::Rmusic& resumed = NewTask(nginx.Url("mp4:clip.mp4"));
  RunWorker(resumed);

  EXPECT_EQ(resumed.Status.get(), tasks::status::kCompleted) << Messages().join('\n').toStdString();
  EXPECT_TRUE(Messages().contains(QString::fromUtf8(kLabel) + "FLV文件修复完成"))
      << Messages().join('\n').toStdString();
  EXPECT_NEAR(DurationOf(TargetPath(".flv")), source, 0.2);
  EXPECT_TRUE(DecodesWhole(TargetPath(".flv")));
}

}  // namespace
}  // namespace engine_test
