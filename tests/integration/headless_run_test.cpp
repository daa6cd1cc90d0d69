// The program itself, without a window, downloading a demo album from the maker's service.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <QFile>
#include <QProcess>

#include "headless_program.h"
#include "maker_service_fixture.h"
#include "platform/ini_profile.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "support/sandbox.h"

namespace {

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HeadlessRunTest : public ::testing::Test {
 protected:
  void SetUp() override { service.InstallDeployment(); }

  // Runs a copy of the program named `name` in `folder`, through `wrapper` when one is given;
  // returns its exit status, or -1 when a signal ended it.
  int Run(const QString& folder, const QString& name, QByteArray* output = nullptr,
          const QStringList& wrapper = {}) {
    QFile::remove(folder + name);
    QProcess program;
    integration::StartHeadless(program, folder, name, wrapper);
    const int status = integration::WaitForExit(program);
    if (output) *output = program.readAllStandardOutput() + program.readAllStandardError();
    return status;
  }

  integration::MakerService service{integration::MakerServiceOptions{.demo = true}};
};

TEST_F(HeadlessRunTest, TheDemoAlbumDownloadsByteForByte) {
  const QString album = testing_support::SandboxHome() + "FDownload/演示专辑/";
  QByteArray output;
  ASSERT_EQ(Run(album, "dud00123.exe", &output), 0) << output.toStdString();
  const std::pair<const char*, const char*> files[] = {
      {"9001.优酷网-第一集-0001.flv", "youku/9001-0001.flv"},
      {"9001.优酷网-第一集-0003.flv", "youku/9001-0003.flv"},
      {"9002.哔哩哔哩-第二集-0001.mp4", "bilibili/9002-0001.mp4"},
      {"9002.哔哩哔哩-第二集-0003.mp4", "bilibili/9002-0003.mp4"},
  };
  for (const auto& [target, source] : files) {
    const QByteArray served = Read(service.MediaFolder() + "/" + source);
    ASSERT_FALSE(served.isEmpty()) << source;
    EXPECT_EQ(Read(album + QString::fromUtf8(target)), served) << target;
  }
  EXPECT_TRUE(output.contains("下载成功: 第0003段-哔哩哔哩"));
  // The normal close saved the list state and the settings.
  EXPECT_TRUE(QFile::exists(album + "ylog.dxq"));
  EXPECT_TRUE(QFile::exists(platform::ToolFolder() + "tesraset.ini"));
}

// Titles too long for a file name, records that would share a file and a clip id that points out
// of the album folder: every segment still arrives in a file of its own inside the album folder.
TEST_F(HeadlessRunTest, HostileNamesStillGiveEverySegmentItsOwnFile) {
  const QString longTitle = QString(100, QChar(0x957F));  // 300 bytes of UTF-8
  struct Record {
    QString clipId;
    QString title;
    const char* media;
  };
  const Record records[] = {
      {"9001", longTitle + "-0001", "youku/9001-0001.flv"},
      {"9001", longTitle + "-0002", "youku/9001-0002.flv"},
      {"9002", "同名-0001", "youku/9001-0003.flv"},
      {"9002", "同名-0001", "bilibili/9002-0001.mp4"},
      {"../../escape", "出逃-0001", "bilibili/9002-0002.mp4"},
  };
  QString answer = "<R>长名专辑\n<T>2\n<F>{base}/album/125.htm\n";
  for (const Record& r : records)
    answer += "<$>\n<X>" + r.clipId + "\n<N>" + r.title + "\n<P>优酷网\n<PE>YOUKU\n<QX>high\n" +
              "<ORG>{base}/show/1.htm\n<EXPLODEID>1\n<U>{base}/" + r.media + "\n<&>\n";
  service.WriteCatalogueFile("125.answer", answer);
  service.WriteCatalogueFile("125.page", "{base}/album/125.htm\n");
  const QString downloads = testing_support::SandboxHome() + "FDownload/";
  const QString album = downloads + "长名专辑/";

  QByteArray output;
  ASSERT_EQ(Run(album, "dud00125.exe", &output), 0) << output.toStdString();

  QList<QByteArray> arrived;
  QStringList names;
  for (const QFileInfo& file :
       QDir(album).entryInfoList({"*.flv", "*.mp4"}, QDir::Files | QDir::Hidden)) {
    EXPECT_LE(file.fileName().toUtf8().size(), 255) << file.fileName().toStdString();
    arrived << Read(file.filePath());
    names << file.fileName();
  }
  QList<QByteArray> served;
  for (const Record& r : records) served << Read(service.MediaFolder() + "/" + r.media);
  std::sort(arrived.begin(), arrived.end());
  std::sort(served.begin(), served.end());
  EXPECT_EQ(names.size(), 5) << names.join('\n').toStdString();
  EXPECT_TRUE(arrived == served);  // byte for byte, each source once
  EXPECT_EQ(QDir(downloads).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"长名专辑"});
}

// Under a file size limit the segments that do not fit fail with the reason; the program is not
// killed by the limit's signal, and what fits arrives.
TEST_F(HeadlessRunTest, AFileSizeLimitFailsTheSegmentsThatDoNotFit) {
  const QString album = testing_support::SandboxHome() + "FDownload/演示专辑/";
  constexpr int kLimit = 14000;  // the FLV segments are smaller, the MP4 segments larger
  QByteArray output;
  EXPECT_EQ(Run(album, "dud00123.exe", &output, {"prlimit", QString("--fsize=%1").arg(kLimit), "--"}),
            1)
      << output.toStdString();
  EXPECT_EQ(Read(album + "9001.优酷网-第一集-0001.flv"), Read(service.MediaFolder() + "/youku/9001-0001.flv"));
  EXPECT_FALSE(QFile::exists(album + "9002.哔哩哔哩-第二集-0001.mp4"));
  EXPECT_TRUE(output.contains("文件超过系统允许的大小")) << output.toStdString();
}

// With the joiners beside the program, the run ends with one joined file per clip.
TEST_F(HeadlessRunTest, TheDemoAlbumEndsWithOneJoinedFilePerClip) {
  integration::InstallJoiners();
  const QString album = testing_support::SandboxHome() + "FDownload/演示专辑/";

  QByteArray output;
  ASSERT_EQ(Run(album, "dud00123.exe", &output), 0) << output.toStdString();

  const QString merged = album + "合并/";
  EXPECT_GT(QFileInfo(merged + "9001.优酷网-第一集.flv").size(),
            QFileInfo(album + "9001.优酷网-第一集-0001.flv").size() * 2);
  EXPECT_GT(QFileInfo(merged + "9002.哔哩哔哩-第二集.mp4").size(),
            QFileInfo(album + "9002.哔哩哔哩-第二集-0001.mp4").size() * 2);
  EXPECT_FALSE(output.contains("找不到合并组件"));
  EXPECT_FALSE(output.contains("100%"));  // the joiners run hidden: their progress is no log line
}

// Addresses that expire mid-album: the run re-parses by itself, the restarted copy resumes the
// partial files from the fresh addresses, and every segment equals its source.
TEST_F(HeadlessRunTest, ExpiredAddressesAreReparsedAndTheCopyResumesThePartialFiles) {
  constexpr int kSegments = 8;  // more than five must fail before a re-parse is called for
  constexpr int kExpiring = 6;
  constexpr int kSize = 1500000;
  constexpr int kSentBeforeExpiry = 1200000;  // a smaller part is not worth keeping for a new address
  QString oldAnswer = "<R>过期专辑\n<T>1\n<F>{base}/album/126.htm\n";
  QString freshAnswer = oldAnswer;
  QList<QByteArray> sources;
  for (int i = 1; i <= kSegments; ++i) {
    QByteArray bytes(kSize, '\0');
    for (int at = 0; at < kSize; ++at) bytes[at] = static_cast<char>((at * 7 + i * 13) % 251);
    bytes.replace(0, 9, QByteArray("FLV\x01\x05\0\0\0\x09", 9));  // a head the file check takes
    sources << bytes;
    const QString name = QString("%1.flv").arg(i);
    service.WriteFile("old/" + name, bytes);
    service.WriteFile("new/" + name, bytes);
    const QString record = QString("<$>\n<X>9001\n<N>过期-%1\n<P>优酷网\n<PE>YOUKU\n<QX>high\n"
                                   "<ORG>{base}/show/126.htm\n<EXPLODEID>%2\n<U>{base}/%3/%4\n<&>\n")
                               .arg(i, 4, 10, QChar('0'))
                               .arg(i);
    oldAnswer += record.arg("old", name);
    freshAnswer += record.arg("new", name);
    if (i > kSegments - kExpiring)
      service.SetRule(("/old/" + name).toStdString(),
                      {{"drop_after", std::to_string(kSentBeforeExpiry)}, {"expire_after_requests", "1"}});
  }
  service.WriteCatalogueFile("126.answer", oldAnswer);
  service.WriteCatalogueFile("126.high.answer", freshAnswer);
  service.WriteCatalogueFile("126.page", "{base}/show/126.htm\n");
  service.WriteFile("probe.htm", "<html>up</html>");
  platform::IniProfile(testing_support::SandboxHome() + "usr/lib/tesra/deploy.ini")
      .Write("deploy", "connectivity_probe", service.Url("/probe.htm"));
  platform::IniProfile(platform::ToolFolder() + "tesraset.ini").Write("downloadset", "autojiexi", "1");
  const QString album = testing_support::SandboxHome() + "FDownload/过期专辑/";

  QByteArray output;
  ASSERT_EQ(Run(album, "dud00126.exe", &output), 0) << output.toStdString();

  for (int i = 1; i <= kSegments; ++i)
    EXPECT_EQ(Read(album + QString("9001.优酷网-过期-%1.flv").arg(i, 4, 10, QChar('0'))), sources[i - 1])
        << i;
  EXPECT_TRUE(output.contains("自动重新解析")) << output.toStdString();
  // The copy asked for the album again with the quality, and took up each expired segment where
  // it had stopped (what arrived before the cut, short of what was sent).
  bool freshParse = false;
  QStringList resumed;
  for (const integration::RecordedRequest& request : service.Requests()) {
    freshParse = freshParse || (request.target.contains("parsem-qorvi.php?id=126&") &&
                                request.target.contains("&format=high&"));
    const QByteArray range = request.Header("Range");
    if (!request.target.startsWith("/new/") || range == "bytes=100-200") continue;  // resume probe
    const qint64 from = range.startsWith("bytes=") ? range.mid(6).chopped(1).toLongLong() : 0;
    EXPECT_TRUE(range.endsWith('-') && from > kSize / 2 && from <= kSentBeforeExpiry)
        << request.target.toStdString() << " " << range.toStdString();
    resumed << QString::fromLatin1(request.target);
  }
  EXPECT_TRUE(freshParse);
  resumed.sort();
  QStringList expected;
  for (int i = kSegments - kExpiring + 1; i <= kSegments; ++i) expected << QString("/new/%1.flv").arg(i);
  EXPECT_EQ(resumed, expected);
}

TEST_F(HeadlessRunTest, AProgramFileWithoutAnAlbumEndsStartUp) {
  QByteArray output;
  EXPECT_EQ(Run(testing_support::SandboxHome() + "bin/", "tesra", &output), 2);
  EXPECT_TRUE(output.contains("文件名被非法修改")) << output.toStdString();
}

// One program per album: a second start while the first downloads ends at once with the reason
// and status 2; the first goes on.
TEST_F(HeadlessRunTest, ASecondStartOfAnOpenAlbumEndsWithStatusTwo) {
  service.SetRule("/youku/9001-0001.flv", {{"stall_after", "1000"}});
  const QString album = testing_support::SandboxHome() + "FDownload/演示专辑/";
  QProcess first;
  integration::StartHeadless(first, album, "dud00123.exe");
  integration::WaitUntil(first, [&] {
    const QList<integration::RecordedRequest> requests = service.Requests();
    return std::any_of(requests.begin(), requests.end(),
                       [](const auto& r) { return r.target.startsWith("/youku/9001-0001.flv"); });
  });

  QByteArray output;
  EXPECT_EQ(Run(album, "dud00123.exe", &output), 2);
  EXPECT_TRUE(output.contains("该专辑已经在另一个下载器中打开")) << output.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
  integration::KillNow(first);
}

TEST_F(HeadlessRunTest, FailedSegmentsGiveStatusOne) {
  service.SetRule("/youku/9001-0002.flv", {{"status", "404"}});
  const QString album = testing_support::SandboxHome() + "FDownload/演示专辑/";
  EXPECT_EQ(Run(album, "dud00123.exe"), 1);
  EXPECT_TRUE(QFile::exists(album + "9001.优酷网-第一集-0003.flv"));
}

}  // namespace
