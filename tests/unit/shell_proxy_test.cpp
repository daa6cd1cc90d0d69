// The proxy window's logic: the stored values, the switch, saving and the desktop's proxy.
#include <QFile>
#include <QFileInfo>

#include "platform/registry.h"
#include "platform/secret_store.h"
#include "service/proxy_settings.h"
#include "service/system_proxy.h"
#include "shell/proxy_setup.h"
#include "support/shell_fixture.h"

using namespace app;

namespace {

class ProxySetupTest : public ShellTest {
 protected:
  void TearDown() override { service::SetCurrentProxySettings({}); }
  static std::optional<platform::RegistryKey> Key() {
    return platform::RegistryKey::Open(platform::Hive::LocalMachine, "Software\\marwendle\\Proxy", false);
  }
};

TEST(SystemProxy, TheHttpEntryOrTheWholeTextSplitAtItsFirstColon) {
  struct Case {
    const char* text;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"10.0.0.1:8080", "10.0.0.1", 8080},
      {"ftp=a:21;http=10.0.0.2:3128;https=b:443", "10.0.0.2", 3128},
      {"http=10.0.0.3:81", "10.0.0.3", 81},
      {"https=b:443", "https=b", 443},
      {"host-without-port", "host-without-port", 0},
      {"host:port", "host", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const service::SystemProxy proxy = service::ParseSystemProxy(c.text);
    EXPECT_EQ(proxy.host, c.host);
    EXPECT_EQ(proxy.port, c.port);
  }
}

TEST(SystemProxy, TheProxyVariableGivesHostAndPort) {
  qputenv("http_proxy", "http://user:secret@10.9.8.7:3128/");
  EXPECT_EQ(service::SystemProxyText(), "10.9.8.7:3128");
  qunsetenv("http_proxy");
}

TEST_F(ProxySetupTest, NothingStoredShowsEmptyFieldsWithTheProxyOff) {
  const std::optional<ProxyFields> fields = StoredProxyFields();
  ASSERT_TRUE(fields);
  EXPECT_TRUE(fields->host.isEmpty() && fields->port.isEmpty() && fields->user.isEmpty() &&
              fields->password.isEmpty());
  EXPECT_TRUE(fields->disabled);
}

TEST_F(ProxySetupTest, TheSwitchActsAtOnceAndEmptyFieldsSaveNothing) {
  ProxySwitchChanged(false);
  EXPECT_EQ(service::CurrentProxySettings().useProxy, "true");

  EXPECT_TRUE(SaveProxyFields({" ", "", "", "", false}));
  EXPECT_EQ(service::CurrentProxySettings().useProxy, "false");
  const auto key = Key();
  EXPECT_TRUE(!key || !key->HasValue("Proxy"));
  EXPECT_TRUE(dialogs.Asked().isEmpty());
}

TEST_F(ProxySetupTest, SavedValuesAreStoredTrimmedAndUsedWithThePasswordKeptSecret) {
  EXPECT_TRUE(SaveProxyFields({" 10.0.0.5 ", "3128 ", "user", " pass ", false}));
  ASSERT_EQ(dialogs.Asked().size(), 1u);
  EXPECT_EQ(dialogs.Asked()[0].text, "代理设置保存成功");
  EXPECT_EQ(dialogs.Asked()[0].title, "代理设置");
  const auto key = Key();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadString("Proxy"), "10.0.0.5");
  EXPECT_EQ(key->ReadString("ProxyPort"), "3128");
  EXPECT_EQ(key->ReadString("useProxy"), "true");
  // In the keyring where there is one; in the registry file only where there is none.
  const std::optional<QString> secret = platform::ReadSecret("proxy-password");
  EXPECT_EQ(secret ? *secret : key->ReadString("ProxyPassword"), "pass");
  EXPECT_EQ(key->HasValue("ProxyPassword"), !secret.has_value());
  EXPECT_EQ(service::CurrentProxySettings().host, "10.0.0.5");

  const std::optional<ProxyFields> shown = StoredProxyFields();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->password, "pass");
  EXPECT_FALSE(shown->disabled);
}

// A password the keyring could not give is not known: the empty field saves nothing over it. The
// registry file, which holds a password in the clear without a keyring, is its owner's alone.
TEST_F(ProxySetupTest, AnUnreadPasswordIsNeverSavedOverAndTheRegistryFileIsPrivate) {
  ASSERT_TRUE(SaveProxyFields({"10.0.0.5", "3128", "user", "", false, true}));
  auto key = Key();
  ASSERT_TRUE(key);
  EXPECT_FALSE(key->HasValue("ProxyPassword"));
  ASSERT_TRUE(key->WriteString("ProxyPassword", "stored"));
  ASSERT_TRUE(SaveProxyFields({"10.0.0.6", "3128", "user", "", false, true}));
  EXPECT_EQ(Key()->ReadString("ProxyPassword"), "stored");
  EXPECT_EQ(Key()->ReadString("Proxy"), "10.0.0.6");

  const QFile::Permissions permissions = QFileInfo(platform::RegistryFilePath()).permissions();
  EXPECT_TRUE(permissions & QFile::WriteOwner);
  EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
}

TEST_F(ProxySetupTest, TheDesktopsProxyFillsTheFieldsOrSaysThereIsNone) {
  EXPECT_FALSE(TakeSystemProxy({}, "https=b"));
  ASSERT_EQ(dialogs.Asked().size(), 1u);
  EXPECT_EQ(dialogs.Asked()[0].text, "您的IE没有启用代理设置");

  const std::optional<ProxyFields> fields = TakeSystemProxy({"old", "1", "u", "p", true}, "10.0.0.1:8080");
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->host, "10.0.0.1");
  EXPECT_EQ(fields->port, "8080");
  EXPECT_EQ(fields->user, "u");
  EXPECT_FALSE(fields->disabled);
  EXPECT_EQ(service::CurrentProxySettings().useProxy, "true");
  EXPECT_FALSE(Key() && Key()->HasValue("Proxy"));  // nothing saved yet
}

}  // namespace
