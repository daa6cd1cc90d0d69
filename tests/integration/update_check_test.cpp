// The update check against an update list served on loopback.
#include "components/tupdate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "maker_service_fixture.h"
#include "platform/clock.h"
#include "platform/file_version.h"

namespace {

// The update list the service serves, giving one expected version for each program of the family.
constexpr char kServedList[] =
    "[exe]\r\ntesra_ver=0.4.8.10\r\nostra_ver=1.2\r\npelmar_ver=3.0\r\ndrovani_ver=2.1\r\n"
    "upgrade_ver=1.0\r\n";

class UpdateCheckTest : public ::testing::Test {
 protected:
  // Installs the manual clock as the application clock so the check's waits advance it rather than
  // real time.
  UpdateCheckTest() {
    platform::SetAppClock(&clock);
    service.WriteFile("vemlor_update/vemlorupdate.ini", kServedList);
  }
  ~UpdateCheckTest() override { platform::SetAppClock(nullptr); }

  QString Install() const { return install.path() + "/"; }
  void InstallProgram(const char* name, const QByteArray& version) const {
    QFile file(Install() + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x7f" "ELF padding " + QByteArray(platform::kVersionNoteMark) + version +
               QByteArray(1, '\0') + "more bytes");
  }
  // Runs one check against the install folder and the service base address; the question callback
  // records the text and always answers yes, and the open callback records the path.
  void Check() {
    components::Tupdate check({Install(), service.Url("")},
                             [this](const QString& text) {
                               asked << text;
                               return true;
                             },
                             [this](const QString& path) { opened << path; });
    check.Check();
  }

  platform::ManualClock clock;
  integration::MakerService service;
  QTemporaryDir install;
  QStringList asked;
  QStringList opened;
};

TEST_F(UpdateCheckTest, VersionsThatMatchTheListAskNothing) {
  // An empty local list must exist for the check to fetch the served one.
  QFile(Install() + "vemlorupdate.ini").open(QIODevice::WriteOnly);
  for (const auto& [name, version] : {std::pair{"tesra.exe", "0.4.8.10"}, {"ostra.exe", "1.2"},
                                     {"pelmar.exe", "3.0"}, {"drovani.exe", "2.1"},
                                     {"upgrade.exe", "1.0"}})
    InstallProgram(name, version);

  Check();

  EXPECT_TRUE(asked.isEmpty());
  // The check moved the manual clock forward by at least 10 seconds.
  EXPECT_GE(clock.NowMs(), 10000);
  QFile list(Install() + "vemlorupdate.ini");
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  // The served list replaces the local one byte for byte.
  EXPECT_EQ(list.readAll(), QByteArray(kServedList));
  EXPECT_TRUE(QFileInfo(Install() + "tmp").isDir());
}

// A program of the family that is not installed has no version, which differs from the list's.
TEST_F(UpdateCheckTest, AMissingProgramAsksAndYesStartsTheUpgrade) {
  // The ostra.exe entry is left out, so its version is empty and differs from 1.2.
  QFile(Install() + "vemlorupdate.ini").open(QIODevice::WriteOnly);
  for (const auto& [name, version] : {std::pair{"tesra.exe", "0.4.8.10"}, {"pelmar.exe", "3.0"},
                                     {"drovani.exe", "2.1"}, {"upgrade.exe", "1.0"}})
    InstallProgram(name, version);

  Check();

  EXPECT_EQ(asked, QStringList{"发现更新版本的Vemlor,是否立即升级到最新版?\r\n"});
  EXPECT_EQ(opened, QStringList{Install() + "upgrade.exe"});
}

// Without a local update list, no request is made and nothing is asked.
TEST_F(UpdateCheckTest, WithoutAnUpdateListInstalledNoRequestIsMade) {
  Check();
  EXPECT_TRUE(service.Requests().isEmpty());
  EXPECT_TRUE(asked.isEmpty());
}

TEST(FileVersionTest, ReadsTheVersionResourceOfAWindowsProgram) {
  QTemporaryDir folder;
  const QString key = "FileVersion";
  const QString value = "5.6.7.8";
  // The explicit length keeps ten bytes, including the embedded NUL.
  QByteArray resource("MZ\x90\0 header", 10);
  // The key and value are stored as UTF-16 code units, two bytes each, as in a version resource.
  resource += QByteArray(reinterpret_cast<const char*>(key.utf16()), key.size() * 2);
  resource += QByteArray(4, '\0');  // terminator and padding
  resource += QByteArray(reinterpret_cast<const char*>(value.utf16()), value.size() * 2);
  resource += QByteArray(2, '\0');
  QFile file(folder.path() + "/ostra.exe");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(resource);
  file.close();
  EXPECT_EQ(platform::FileVersion(file.fileName()), value);
  // A missing file yields an empty version.
  EXPECT_EQ(platform::FileVersion(folder.path() + "/missing.exe"), "");
}

}  // namespace
