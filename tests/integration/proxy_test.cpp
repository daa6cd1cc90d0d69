// The proxy rule of the fetch helpers, against a real proxy that asks for credentials.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "maker_service_fixture.h"
#include "platform/registry.h"
#include "service/fetch.h"
#include "service/proxy_settings.h"
#include "tinyproxy_fixture.h"

namespace {

using service::ProxyConnectionValue;
using service::ProxySettings;

// One row of the proxy rule table: the raw switch, host and port strings, and whether a proxy
// should result.
struct RuleCase {
  const char* name;
  QString useProxy;
  QString host;
  QString port;
  bool applies;
};

class ProxyRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ProxyRuleTest, AppliesOnlyWhenSwitchedOnExactlyWithHostAndPort) {
  const RuleCase& c = GetParam();
  // The fields are host, port, user, password, switch and connection value; the user and password
  // carry spaces to show they are passed on exactly as stored.
  const ProxySettings settings{c.host, c.port, " user ", "pass word", c.useProxy, "keep-alive"};

  const auto proxy = service::ProxyForRequest(settings, ProxyConnectionValue::Include);

  ASSERT_EQ(proxy.has_value(), c.applies);
  if (!proxy) return;
  EXPECT_EQ(proxy->host, c.host.toUtf8());  // handed over untrimmed
  EXPECT_EQ(proxy->port, c.port.toUtf8());
  EXPECT_EQ(proxy->user, " user ");
  EXPECT_EQ(proxy->password, "pass word");
  EXPECT_EQ(proxy->connection, "keep-alive");
  // With Omit, the same settings give a proxy whose connection value is empty.
  EXPECT_TRUE(service::ProxyForRequest(settings, ProxyConnectionValue::Omit)->connection.isEmpty());
}

// Only the literal "true" switches the proxy on, and host or port made of spaces alone switch it
// off; padded but non-blank values still count.
INSTANTIATE_TEST_SUITE_P(Rules, ProxyRuleTest,
                         ::testing::Values(RuleCase{"On", "true", "127.0.0.1", "3128", true},
                                           RuleCase{"Untrimmed", "true", " 127.0.0.1 ", "3128 ",
                                                    true},
                                           RuleCase{"Capital", "True", "127.0.0.1", "3128", false},
                                           RuleCase{"Spaced", "true ", "127.0.0.1", "3128", false},
                                           RuleCase{"One", "1", "127.0.0.1", "3128", false},
                                           RuleCase{"Off", "false", "127.0.0.1", "3128", false},
                                           RuleCase{"BlankHost", "true", "  ", "3128", false},
                                           RuleCase{"BlankPort", "true", "127.0.0.1", " ", false}),
                         [](const auto& info) { return info.param.name; });

constexpr char kUser[] = "alice";
constexpr char kPassword[] = "s3cret";

// Serves answer.txt from the maker service and runs a tinyproxy that demands kUser and kPassword.
class ThroughProxyTest : public ::testing::Test {
 protected:
  ThroughProxyTest() { service.WriteFile("answer.txt", "through"); }
  // Clears the process-wide proxy settings so that later tests go direct.
  ~ThroughProxyTest() override { service::SetCurrentProxySettings({}); }

  // Stores the values as the proxy window does (the password in the keyring where there is one)
  // and loads them as start-up does.
  void StoreProxy(const QString& useProxy, const QString& host, const QString& password) const {
    // Writes the settings through the storage path and then reads them back as current, so every
    // test passes through both the writer and the reader.
    service::ProxySettings settings;
    settings.host = host;
    settings.port = QString::number(proxy.port());
    settings.user = kUser;
    settings.password = password;
    settings.useProxy = useProxy;
    ASSERT_TRUE(service::WriteProxySettings(settings));
    service::SetCurrentProxySettings(service::ReadProxySettings());
  }

  // Counts as proxied only when the service saw exactly one request and tinyproxy added its Via
  // header.
  bool ReachedServiceThroughProxy() const {
    const QList<integration::RecordedRequest> requests = service.Requests();
    return requests.size() == 1 && requests[0].Header("Via").contains("tinyproxy");
  }

  integration::MakerService service;
  integration::Tinyproxy proxy{kUser, kPassword};
  QTemporaryDir downloads;
};

struct HelperCase {
  const char* name;
  std::function<bool(const QString& address, const QString& folder)> fetch;
};

class ProxyHelperTest : public ThroughProxyTest,
                        public ::testing::WithParamInterface<HelperCase> {};

TEST_P(ProxyHelperTest, SwitchedOnSendsTheRequestAndCredentialsThroughTheProxy) {
  StoreProxy("true", "127.0.0.1", kPassword);

  EXPECT_TRUE(GetParam().fetch(service.Url("/answer.txt"), downloads.path()));
  EXPECT_TRUE(ReachedServiceThroughProxy());
  // Through a proxy, the request line carries the absolute address instead of just the path.
  EXPECT_EQ(proxy.RequestLines(),
            QList<QByteArray>{"GET " + service.Url("/answer.txt").toUtf8() + " HTTP/1.1"});
}

// Each helper must return true and reach the service through the proxy with credentials.
INSTANTIATE_TEST_SUITE_P(
    Helpers, ProxyHelperTest,
    ::testing::Values(HelperCase{"FetchText",
                                 [](const QString& address, const QString&) {
                                   QString text;
                                   return service::FetchText(address, &text) && text == "through";
                                 }},
                      HelperCase{"FetchToFileQuiet",
                                 [](const QString& address, const QString& folder) {
                                   return service::FetchToFileQuiet(address, folder + "/a.txt");
                                 }},
                      HelperCase{"FetchToTemp",
                                 [](const QString& address, const QString& folder) {
                                   return service::FetchToTemp(address.toUtf8(), folder + "/b.txt");
                                 }}),
    [](const auto& info) { return info.param.name; });

// The proxy logs the request line but refuses it, so the fetch fails and nothing reaches the
// service.
TEST_F(ThroughProxyTest, WrongPasswordIsRefusedByTheProxy) {
  StoreProxy("true", "127.0.0.1", "wrong");
  QString text;

  EXPECT_FALSE(service::FetchText(service.Url("/answer.txt"), &text));
  EXPECT_EQ(proxy.RequestLines().size(), 1);
  EXPECT_TRUE(service.Requests().isEmpty());
}

struct DirectCase {
  const char* name;
  const char* useProxy;
  const char* host;
};

class DirectTest : public ThroughProxyTest, public ::testing::WithParamInterface<DirectCase> {};

// The stored password is correct, so only the switch or a blank host decides that the request goes
// direct, leaving the proxy log empty and no Via header.
TEST_P(DirectTest, AnythingButExactlyTrueGoesDirect) {
  StoreProxy(GetParam().useProxy, GetParam().host, kPassword);
  QString text;

  EXPECT_TRUE(service::FetchText(service.Url("/answer.txt"), &text));
  EXPECT_TRUE(proxy.RequestLines().isEmpty());
  const QList<integration::RecordedRequest> requests = service.Requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_FALSE(requests[0].HasHeader("Via"));
}

INSTANTIATE_TEST_SUITE_P(Switches, DirectTest,
                         ::testing::Values(DirectCase{"Capital", "True", "127.0.0.1"},
                                           DirectCase{"One", "1", "127.0.0.1"},
                                           DirectCase{"Off", "false", "127.0.0.1"},
                                           DirectCase{"Empty", "", "127.0.0.1"},
                                           DirectCase{"BlankHost", "true", " "}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
