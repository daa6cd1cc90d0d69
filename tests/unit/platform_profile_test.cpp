/*
 * Exercises the Linux forms of settings storage: an INI reader and writer, a registry kept in one
 * file, folder lookup from the XDG variables, free-space queries and the deploy configuration.
 * Files are written below testing_support::SandboxHome(). The two helpers do not check whether the
 * file opened, so a missing file reads as empty bytes and the content assertions are what catch
 * it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/deploy_config.h"
#include "platform/free_space.h"
#include "platform/ini_profile.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "support/sandbox.h"

using namespace platform;

namespace {

QString WriteFile(const QString& path, const QByteArray& content) {
  // section('/', 0, -2) drops the last path part, so the parent folders exist before the write.
  // The path is returned so that a call can both create a file and name it.
  QDir().mkpath(path.section('/', 0, -2));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(content);
  return path;
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

}  // namespace

// Section and key names compare without case. Spaces around a value are trimmed ("Show = 1 " reads
// "1") and surrounding double quotes are removed. A missing key gives the default passed in, or
// empty when none is passed, and a missing file reads as if it were empty.
TEST(IniProfileTest, NamesMatchWithoutCaseAndMissingReadsAsDefault) {
  const QString path = WriteFile(testing_support::SandboxHome() + "a.ini",
                                 "; comment\r\n[DownloadSet]\r\nShow = 1 \r\nquoted=\"two words\"\r\n"
                                 "[other]\r\nshow=2\r\n");
  const IniProfile ini(path);
  EXPECT_EQ(ini.Read("downloadset", "SHOW"), "1");
  EXPECT_EQ(ini.Read("OTHER", "show"), "2");
  EXPECT_EQ(ini.Read("downloadset", "quoted"), "two words");
  EXPECT_EQ(ini.Read("downloadset", "missing", "dflt"), "dflt");
  EXPECT_EQ(ini.Read("nosection", "show"), "");
  EXPECT_EQ(IniProfile(testing_support::SandboxHome() + "none.ini").Read("a", "b", "x"), "x");
}

// The expected text shows that CRLF line ends and the comment line stay. The replaced key takes
// the caller's spelling ("a=1" becomes "A=10"). A new key goes after the last key of its section,
// ahead of the blank line. A new section is appended at the end.
TEST(IniProfileTest, WritesReachTheFileAtOnceAndKeepOtherLines) {
  const QString path = WriteFile(testing_support::SandboxHome() + "b.ini",
                                 "; keep me\r\n[one]\r\na=1\r\n\r\n[two]\r\nb=2\r\n");
  IniProfile ini(path);
  ASSERT_TRUE(ini.Write("ONE", "A", "10"));   // replaces, section and key found without case
  ASSERT_TRUE(ini.Write("one", "c", "3"));    // appended to its section, not after [two]
  ASSERT_TRUE(ini.Write("three", "d", "4"));  // new section at the end
  EXPECT_EQ(ReadFile(path),
            "; keep me\r\n[one]\r\nA=10\r\nc=3\r\n\r\n[two]\r\nb=2\r\n[three]\r\nd=4\r\n");
  // RemoveKey matches without case ("B" removes "b") and leaves the now empty section in place.
  ASSERT_TRUE(ini.RemoveKey("two", "B"));
  EXPECT_FALSE(ini.HasKey("two", "b"));
  EXPECT_TRUE(ini.HasSection("two"));
  ASSERT_TRUE(ini.RemoveSection("one"));
  // A fresh IniProfile reads the file again, so these checks show that the removals reached the
  // disk.
  EXPECT_EQ(IniProfile(path).Read("one", "a", "gone"), "gone");
  EXPECT_EQ(IniProfile(path).Keys("three"), QStringList{"d"});
}

// Key paths match without case. The registry file keeps the spelling that was used when the key
// was created.
TEST(RegistryTest, KeysOpenOnlyWhenPresentUnlessCreationIsAllowed) {
  EXPECT_FALSE(RegistryKey::Open(Hive::ClassesRoot, "Software\\qorvi", false));
  auto created = RegistryKey::Open(Hive::ClassesRoot, "Software\\qorvi", true);
  ASSERT_TRUE(created);
  ASSERT_TRUE(created->WriteString("path", "/usr/lib/tesra/"));
  const auto opened = RegistryKey::Open(Hive::ClassesRoot, "software\\QORVI", false);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->ReadString("PATH"), "/usr/lib/tesra/");
  EXPECT_TRUE(ReadFile(RegistryFilePath()).contains("[HKEY_CLASSES_ROOT\\Software\\qorvi]"));
}

TEST(RegistryTest, UnwritableRegistryCannotCreateKeys) {
  // A directory at the registry file's path means the file can be neither written nor read, so
  // opening fails whether or not creation is allowed.
  QDir().mkpath(RegistryFilePath());  // a folder where the file should be: nothing can be written
  EXPECT_FALSE(RegistryKey::Open(Hive::CurrentUser, "Software\\qorvi", true));
  EXPECT_FALSE(RegistryKey::Open(Hive::CurrentUser, "Software\\qorvi", false));
}

// After the variables are unset, the data home falls back to home plus ".local/share/". The
// desktop folder is then read from user-dirs.dirs, with $HOME expanded.
TEST(PathsTest, FoldersComeFromTheXdgVariablesWithFallbacks) {
  const QString home = testing_support::SandboxHome();
  EXPECT_EQ(ToolFolder(), home + ".local/share/qorvi/");
  EXPECT_EQ(DesktopFolder(), home + "Desktop/");
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("XDG_DESKTOP_DIR");
  WriteFile(home + ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_EQ(DataHome(), home + ".local/share/");
  EXPECT_EQ(DesktopFolder(), QDir::homePath() + "/Schreibtisch/");
  EXPECT_EQ(DefaultDownloadFolder(), home + "FDownload/");
}

// A path that does not exist yet is measured at its nearest existing parent, so a target can be
// checked before its folders are made.
TEST(FreeSpaceTest, MissingPathsAskTheirNearestExistingFolder) {
  const qint64 free = FreeSpace(testing_support::SandboxHome() + "not/yet/there/file.flv");
  EXPECT_GT(free, 0);
  EXPECT_EQ(FreeSpace(testing_support::SandboxHome()) > 0, true);
}

// With no install folder and a missing system folder, built-in defaults apply: update and the
// connectivity probe both follow the service address and the salt stays empty. With a deploy.ini,
// update still follows service, and the probe takes the "site" value.
TEST(DeployConfigTest, DefaultsAndValuesOfTheInstallFolder) {
  const DeployConfig defaults = LoadDeployConfig({}, testing_support::SandboxHome() + "no-system/");
  EXPECT_EQ(defaults.service, "http://127.0.0.1:8360");
  EXPECT_EQ(defaults.update, defaults.service);
  EXPECT_EQ(defaults.connectivityProbe, defaults.service);
  EXPECT_TRUE(defaults.salt.isEmpty());

  const QString folder = testing_support::SandboxHome() + "install/";
  WriteFile(folder + "deploy.ini", "[deploy]\nservice=http://127.0.0.1:9000\nsite=http://127.0.0.1:9001\n"
                                   "salt=00112233445566778899aabbccddeeff\n");
  const DeployConfig config = LoadDeployConfig(folder);
  EXPECT_EQ(config.service, "http://127.0.0.1:9000");
  EXPECT_EQ(config.update, "http://127.0.0.1:9000");
  EXPECT_EQ(config.connectivityProbe, "http://127.0.0.1:9001");
  EXPECT_EQ(config.salt, "00112233445566778899aabbccddeeff");
}

// The install folder's deploy.ini wins. A bare or empty install folder falls back to the system
// folder's file. When both folders lack the file, the built-in service address is used.
TEST(DeployConfigTest, TheInstallFolderWinsAndTheSystemFolderStandsInForIt) {
  const QString sandbox = testing_support::SandboxHome();
  const QString system = sandbox + "etc/tesra/";
  WriteFile(system + "deploy.ini", "[deploy]\nservice=http://127.0.0.1:9100\n");
  WriteFile(sandbox + "own/deploy.ini", "[deploy]\nservice=http://127.0.0.1:9200\n");
  QDir().mkpath(sandbox + "bare/");
  const struct {
    QString installFolder;
    QString systemFolder;
    QString service;
  } cases[] = {
      {sandbox + "own/", system, "http://127.0.0.1:9200"},
      {sandbox + "bare/", system, "http://127.0.0.1:9100"},
      {"", system, "http://127.0.0.1:9100"},
      {sandbox + "bare/", sandbox + "bare/", "http://127.0.0.1:8360"},
  };
  for (const auto& c : cases) {
    const DeployConfig config = LoadDeployConfig(c.installFolder, c.systemFolder);
    EXPECT_EQ(config.service, c.service) << c.installFolder.toStdString();
    // In every case update follows whatever service was chosen.
    EXPECT_EQ(config.update, c.service) << c.installFolder.toStdString();
  }
}
