// The program itself, without a window, downloading a demo album from the maker's service.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "maker_service_fixture.h"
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

  // Runs a copy of the program named `name` in `folder`; returns its exit status.
  int Run(const QString& folder, const QString& name, QByteArray* output = nullptr) {
    QDir().mkpath(folder);
    QFile::remove(folder + name);
    EXPECT_TRUE(QFile::copy(TESRA_PROGRAM, folder + name));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LANG", "zh_CN.UTF-8");
    environment.insert("LC_ALL", "zh_CN.UTF-8");
    program.setProcessEnvironment(environment);
    program.start(folder + name, {"--headless"});
    EXPECT_TRUE(program.waitForFinished(120000));
    if (output) *output = program.readAllStandardOutput() + program.readAllStandardError();
    return program.exitCode();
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

TEST_F(HeadlessRunTest, AProgramFileWithoutAnAlbumEndsStartUp) {
  QByteArray output;
  EXPECT_EQ(Run(testing_support::SandboxHome() + "bin/", "tesra", &output), 2);
  EXPECT_TRUE(output.contains("文件名被非法修改")) << output.toStdString();
}

TEST_F(HeadlessRunTest, FailedSegmentsGiveStatusOne) {
  service.SetRule("/youku/9001-0002.flv", {{"status", "404"}});
  const QString album = testing_support::SandboxHome() + "FDownload/演示专辑/";
  EXPECT_EQ(Run(album, "dud00123.exe"), 1);
  EXPECT_TRUE(QFile::exists(album + "9001.优酷网-第一集-0003.flv"));
}

}  // namespace
