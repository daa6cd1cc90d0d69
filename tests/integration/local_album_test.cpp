// The program with albums of its own: an answer file or media addresses, the service asked nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "headless_program.h"
#include "maker_service_fixture.h"
#include "nginx_rtmp_fixture.h"
#include "platform/locale_codepage.h"
#include "platform/registry.h"
#include "support/sandbox.h"

namespace {

using integration::FileBytes;
using testing_support::SandboxHome;

class LocalAlbumRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The joiners and their salts beside the program; deploy.ini names no service.
    integration::InstallJoiners();
    auto key = platform::RegistryKey::Open(platform::Hive::ClassesRoot, "Software\\qorvi", true);
    ASSERT_TRUE(key && key->WriteString("path", SandboxHome() + "usr/lib/tesra/"));
  }

  // Runs `program` headless with `arguments`; its exit status, or -1 when a signal ended it.
  static int Run(const QString& program, const QStringList& arguments, QByteArray* output) {
    QProcess process;
    integration::StartProgram(process, program, QStringList{"--headless"} + arguments);
    const int status = integration::WaitForExit(process);
    *output = process.readAllStandardOutput() + process.readAllStandardError();
    return status;
  }

  static void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // What was asked of the host other than its media: the service's part.
  QStringList ServiceRequests() const {
    QStringList asked;
    for (const integration::RecordedRequest& request : service.Requests())
      if (!request.target.startsWith("/youku/") && !request.target.startsWith("/bilibili/") &&
          !request.target.startsWith("/hls/"))
        asked << QString::fromLatin1(request.target);
    return asked;
  }

  QByteArray Media(const QString& path) const { return FileBytes(service.MediaFolder() + "/" + path); }

  integration::MakerService service{integration::MakerServiceOptions{.demo = true}};
  const QString downloads = SandboxHome() + "FDownload/";
};

// A file in code page 936 with CR LF: the first visit keeps it beside the program copy, which
// reopens the album without it, takes up what the list state says is missing, and joins the clip.
TEST_F(LocalAlbumRunTest, AnAnswerFileOpensAndItsProgramCopyReopensIt) {
  QString answer = "<R>本地专辑\r\n";
  for (int i = 1; i <= 3; ++i)
    answer += QString("<$>\r\n<X>7001\r\n<N>第一集-%1\r\n<P>本地\r\n<EXPLODEID>%2\r\n<U>%3\r\n<&>\r\n")
                  .arg(i, 4, 10, QChar('0'))
                  .arg(i)
                  .arg(service.Url(QString("/youku/9001-%1.flv").arg(i, 4, 10, QChar('0'))));
  const QByteArray bytes = platform::ToCodePage(answer, 936);
  const QString file = SandboxHome() + "专辑.txt";
  Write(file, bytes);
  service.SetRule("/youku/9001-0003.flv", {{"status", "404"}});

  QByteArray output;
  EXPECT_EQ(Run(TESRA_PROGRAM, {file}, &output), 1) << output.toStdString();
  const QString album = downloads + "本地专辑/";
  EXPECT_EQ(FileBytes(album + "album.dxq"), bytes);
  EXPECT_TRUE(QFileInfo(album + "dud000.exe").isExecutable());
  EXPECT_TRUE(output.contains(("专辑来自本地文件: " + file).toUtf8())) << output.toStdString();
  EXPECT_EQ(FileBytes(album + "7001.本地-第一集-0001.flv"), Media("youku/9001-0001.flv"));
  EXPECT_TRUE(ServiceRequests().isEmpty()) << ServiceRequests().join(' ').toStdString();

  QFile::remove(file);
  service.Reset();
  EXPECT_EQ(Run(album + "dud000.exe", {}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("专辑来自专辑目录中保存的专辑文件: " + (album + "album.dxq").toUtf8()));
  for (int i = 1; i <= 3; ++i) {
    const QString part = QString("9001-%1.flv").arg(i, 4, 10, QChar('0'));
    EXPECT_EQ(FileBytes(album + "7001.本地-第一集-" + part.mid(5)), Media("youku/" + part)) << i;
  }
  for (const integration::RecordedRequest& request : service.Requests())
    EXPECT_TRUE(request.target.startsWith("/youku/9001-0003.flv")) << request.target.toStdString();
  EXPECT_GT(QFileInfo(album + "合并/7001.本地-第一集.flv").size(), Media("youku/9001-0001.flv").size() * 2);
  EXPECT_EQ(FileBytes(album + "album.dxq"), bytes);
}

// Addresses: a media file each, and a playlist; addresses that differ in a trailing number stay
// clips of their own. The copy reopens them as the file's copy does.
TEST_F(LocalAlbumRunTest, AddressesOpenAsClipsOfTheirOwnAndTheCopyReopensThem) {
  service.WriteFile("hls/a.ts", QByteArray(3000, 'a'));
  service.WriteFile("hls/b.ts", QByteArray(2000, 'b'));
  service.WriteFile("hls/show.m3u8",
                    "#EXTM3U\n#EXT-X-TARGETDURATION:5\n#EXTINF:5,\na.ts\n#EXTINF:5,\nb.ts\n#EXT-X-ENDLIST\n");
  const QStringList addresses{service.Url("/bilibili/9002-0001.mp4"), service.Url("/bilibili/9002-0002.mp4"),
                              service.Url("/hls/show.m3u8")};
  service.SetRule("/bilibili/9002-0002.mp4", {{"status", "404"}});

  QByteArray output;
  EXPECT_EQ(Run(TESRA_PROGRAM, addresses, &output), 1) << output.toStdString();
  const QString album = downloads + "9002-0001等3个视频/";
  EXPECT_TRUE(output.contains("专辑来自命令行中的3个地址")) << output.toStdString();
  EXPECT_TRUE(QFileInfo(album + "dud000.exe").isExecutable());
  const QByteArray kept = FileBytes(album + "album.dxq");
  EXPECT_TRUE(kept.contains(addresses[2].toUtf8())) << kept.toStdString();
  EXPECT_TRUE(ServiceRequests().isEmpty()) << ServiceRequests().join(' ').toStdString();

  service.Reset();
  EXPECT_EQ(Run(album + "dud000.exe", {}, &output), 0) << output.toStdString();
  EXPECT_EQ(FileBytes(album + "1.127.0.0.1-9002-0001.mp4"), Media("bilibili/9002-0001.mp4"));
  EXPECT_EQ(FileBytes(album + "2.127.0.0.1-9002-0002.mp4"), Media("bilibili/9002-0002.mp4"));
  EXPECT_EQ(FileBytes(album + "3.127.0.0.1-show.mp4"), QByteArray(3000, 'a') + QByteArray(2000, 'b'));
  for (const integration::RecordedRequest& request : service.Requests())
    EXPECT_FALSE(request.target.startsWith("/bilibili/9002-0001")) << request.target.toStdString();
  EXPECT_TRUE(QDir(album + "合并/").entryList(QDir::Files).isEmpty());  // nothing was guessed together
  EXPECT_EQ(FileBytes(album + "album.dxq"), kept);

  // Other addresses under the same name get a folder of their own: the finished files above are
  // not taken for theirs.
  QStringList others = addresses;
  others[0] += "?v=2";
  EXPECT_EQ(Run(TESRA_PROGRAM, others, &output), 0) << output.toStdString();
  EXPECT_EQ(FileBytes(downloads + "9002-0001等3个视频 (2)/1.127.0.0.1-9002-0001.mp4"),
            Media("bilibili/9002-0001.mp4"));
  EXPECT_EQ(FileBytes(album + "album.dxq"), kept);
}

// An RTMP address records through the downloader the installation ships; with none there, nobody
// is asked for one (the album has no service), and the task says why it failed.
TEST_F(LocalAlbumRunTest, AnRtmpAddressRecordsThroughTheShippedDownloader) {
  integration::NginxRtmp nginx;
  QProcess encode;
  encode.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25",
                          "-f", "lavfi", "-i", "sine=frequency=440", "-t", "6", "-c:v", "libx264",
                          "-preset", "ultrafast", "-b:v", "4M", "-pix_fmt", "yuv420p", "-c:a", "aac",
                          "-movflags", "+faststart", nginx.MediaFolder() + "/clip.mp4"});
  ASSERT_TRUE(encode.waitForFinished(60000) && encode.exitCode() == 0);
  const QString address = nginx.Url("mp4:clip.mp4");
  const QString album = downloads + "mp4_clip/";

  QByteArray output;
  EXPECT_EQ(Run(TESRA_PROGRAM, {address}, &output), 1) << output.toStdString();
  EXPECT_TRUE(output.contains("找不到rtmp下载模块")) << output.toStdString();
  EXPECT_TRUE(service.Requests().isEmpty());

  const QString install = SandboxHome() + "usr/lib/tesra/qorvi_downrtmp.exe";
  ASSERT_TRUE(QFile::copy(RTMPDUMP_PATH, install));
  EXPECT_EQ(Run(album + "dud000.exe", {}, &output), 0) << output.toStdString();
  EXPECT_GT(QFileInfo(album + "1.127.0.0.1-mp4_clip.flv").size(), 10000) << output.toStdString();
}

// What opens no album is refused with its reason and status 2, and nothing is written.
TEST_F(LocalAlbumRunTest, BadInputEndsWithItsReasonAndWritesNothing) {
  const QString home = SandboxHome();
  Write(home + "notes.txt", "a shopping list\n<$>\n<U>http://127.0.0.1/a.mp4\n<&>\n");
  Write(home + "title-only.txt", "<R>专辑\n<N>第一集\n");
  Write(home + "no-address.txt", "<R>专辑\n<$>\n<N>第一集\n<&>\n");
  Write(home + "picture.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR<R>", 19));
  Write(home + "huge.txt", "<R>专辑\n");
  ASSERT_TRUE(QFile(home + "huge.txt").resize(16 * 1024 * 1024 + 1));
  const std::pair<QStringList, const char*> cases[] = {
      {{home + "notes.txt"}, "没有<R>"},
      {{"file://" + home + "notes.txt"}, "没有<R>"},
      {{home + "title-only.txt"}, "没有任务记录"},
      {{home + "no-address.txt"}, "没有下载地址"},
      {{home + "picture.png"}, "二进制"},
      {{home + "huge.txt"}, "太大"},
      {{home + "missing.txt"}, "找不到专辑文件"},
      {{"ftp://127.0.0.1/a.mp4"}, "不支持的地址"},
      {{"javascript:alert(1)"}, "不支持的地址"},
      {{service.Url("/bilibili/9002-0001.mp4"), "file:///etc/hosts"}, "不支持的地址"},
  };
  for (const auto& [arguments, reason] : cases) {
    QByteArray output;
    EXPECT_EQ(Run(TESRA_PROGRAM, arguments, &output), 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(output.contains(reason)) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(downloads)) << arguments.join(' ').toStdString();
  }
  EXPECT_TRUE(service.Requests().isEmpty());
}

}  // namespace
