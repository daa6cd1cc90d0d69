// Secrets against a real keyring: a private session bus with its own keyring daemon.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/registry.h"
#include "platform/secret_store.h"
#include "service/proxy_settings.h"
#include "support/sandbox.h"

namespace {

// One bus and keyring for the whole suite: the keyring clients keep their bus connection for the
// life of the process.
class PrivateKeyring : public ::testing::Test {
 protected:
  // Starts a private session bus and keyring once for the suite. If a tool is missing or a start
  // fails, a reason is recorded, and SetUp then skips each test instead of failing it.
  // XDG_RUNTIME_DIR and the bus address are set in this process before any keyring client
  // connects.
  static void SetUpTestSuite() {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
        QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty()) {
      skipReason_ = "dbus-daemon or gnome-keyring-daemon is not installed";
      return;
    }
    runtime_ = new QTemporaryDir;
    qputenv("XDG_RUNTIME_DIR", runtime_->path().toUtf8());
    bus_ = new QProcess;
    // --print-address=1 writes the bus address to standard output, where it is read as the first
    // line.
    bus_->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!bus_->waitForReadyRead(5000)) {
      skipReason_ = "no session bus could be started";
      return;
    }
    // The address is exported before systemEnvironment() is taken below, so the keyring daemon
    // joins the same private bus as this process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->readLine().trimmed());
    keyring_ = new QProcess;
    // The daemon keeps its keyring files in a home of its own, outside the per-test sandbox.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", runtime_->path());
    environment.insert("XDG_DATA_HOME", runtime_->path() + "/data");
    keyring_->setProcessEnvironment(environment);
    keyring_->start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    // With --unlock the daemon reads the password from standard input, and closing the channel
    // ends that input.
    keyring_->write("test-password");
    keyring_->closeWriteChannel();
    if (!keyring_->waitForStarted(5000)) skipReason_ = "no keyring daemon could be started";
  }

  // The keyring is stopped before the bus it uses. Null pointers are skipped because
  // SetUpTestSuite may have returned early.
  static void TearDownTestSuite() {
    for (QProcess* process : {keyring_, bus_}) {
      if (!process) continue;
      process->terminate();
      process->waitForFinished(3000);
      delete process;
    }
    keyring_ = bus_ = nullptr;
    delete runtime_;
    runtime_ = nullptr;
  }

  void SetUp() override {
    if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
  }

  static inline QTemporaryDir* runtime_ = nullptr;
  static inline QProcess* bus_ = nullptr;
  static inline QProcess* keyring_ = nullptr;
  static inline std::string skipReason_;
};

// While the keyring is reachable, a name never stored, or one already deleted, reads as a present
// empty string rather than as no value.
TEST_F(PrivateKeyring, SecretsGoToTheKeyringAndBack) {
  ASSERT_TRUE(platform::WriteSecret("proxy-password", "p@ss word"));
  EXPECT_EQ(platform::ReadSecret("proxy-password"), "p@ss word");
  EXPECT_EQ(platform::ReadSecret("nothing-stored"), "");
  EXPECT_TRUE(platform::DeleteSecret("proxy-password"));
  EXPECT_EQ(platform::ReadSecret("proxy-password"), "");
}

TEST_F(PrivateKeyring, AClearProxyPasswordMovesOutOfTheRegistryFile) {
  // A password written in clear to the registry key is returned by the first read. After that read
  // it must be gone from the registry file and still come back on the next read.
  auto key = platform::RegistryKey::Open(platform::Hive::LocalMachine, "Software\\marwendle\\Proxy", true);
  ASSERT_TRUE(key);
  key->WriteString("Proxy", "127.0.0.1");
  key->WriteString("ProxyPassword", "secret-1");
  const service::ProxySettings read = service::ReadProxySettings();
  EXPECT_EQ(read.host, "127.0.0.1");
  EXPECT_EQ(read.password, "secret-1");
  QFile registry(platform::RegistryFilePath());
  ASSERT_TRUE(registry.open(QIODevice::ReadOnly));
  EXPECT_FALSE(registry.readAll().contains("secret-1"));
  EXPECT_EQ(service::ReadProxySettings().password, "secret-1");  // now from the keyring
}

}  // namespace
