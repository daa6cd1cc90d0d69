// The worker's page fetch (agents by variant, the task's cookie given up for the jar's) and the
// Content-Range probe, against the maker's service.
#include <gtest/gtest.h>

#include "engine/pages/page_fetch.h"
#include "maker_service_fixture.h"
#include "platform/http/cookie_jar.h"

namespace {

class PageFetchTest : public ::testing::Test {
 protected:
  // An empty agent leaves the choice to the variant's default. A failed fetch is recorded and
  // returns empty text.
  QByteArray Fetch(const char* path, engine::PageVariant variant, const QByteArray& agent = {}) {
    QByteArray text;
    EXPECT_TRUE(engine::FetchPage(service.Url(path).toLatin1(), &text, {}, agent, variant, cookies));
    return text;
  }
  // This refreshes the copy of recorded requests and returns a reference into it, valid until the
  // next call.
  const integration::RecordedRequest& Last() {
    requests = service.Requests();
    return requests.last();
  }

  integration::MakerService service;
  platform::CookieJar jar;
  // The task's own cookie "task=1" goes with the jar that may replace it.
  engine::WorkerCookies cookies{"task=1", &jar};
  QList<integration::RecordedRequest> requests;
};

TEST_F(PageFetchTest, EachVariantHasItsDefaultAgent) {
  service.WriteFile("p.txt", "page");
  const std::pair<engine::PageVariant, const char*> cases[] = {
      {engine::PageVariant::Playlist, "Chrome/86.0.4240.75"},
      {engine::PageVariant::General, "Mozilla/5.0 (MSIE 9.0; Windows NT 6.1; Trident/5.0)"},
      {engine::PageVariant::Aikechen, "rv:26.0) Gecko/20100101"},
  };
  for (const auto& [variant, agent] : cases) {
    EXPECT_EQ(Fetch("/p.txt", variant), "page");
    // The agent is matched as a substring of the header sent.
    EXPECT_TRUE(Last().Header("User-Agent").contains(agent)) << agent;
  }
  Fetch("/p.txt", engine::PageVariant::General, "Mine/1.0");
  // A given agent is sent unchanged, whatever the variant.
  EXPECT_EQ(Last().Header("User-Agent"), "Mine/1.0");
}

// The task's cookie goes out until a site sets its own; then the jar's cookies replace it.
TEST_F(PageFetchTest, TheTasksCookieGivesWayToTheJars) {
  service.WriteFile("p.txt", "page");
  service.WriteFile("login.txt", "in");
  // Only the login response sets a cookie, so the first fetch still carries the task's cookie.
  service.SetRule("/login.txt", {{"set_cookie", "session=abc; Path=/"}});
  Fetch("/p.txt", engine::PageVariant::General);
  EXPECT_EQ(Last().Header("Cookie"), "task=1");
  Fetch("/login.txt", engine::PageVariant::General);
  Fetch("/p.txt", engine::PageVariant::General);
  EXPECT_EQ(Last().Header("Cookie"), "session=abc");
}

TEST_F(PageFetchTest, TheRangeProbeReadsTheTotal) {
  service.WriteFile("v.flv", QByteArray(12345, 'v'));
  // Probes for bytes 0 to 99 return the total from the reply, here the file's 12345 bytes, and -1
  // for a missing file.
  EXPECT_EQ(engine::ProbeRangeTotal(service.Url("/v.flv").toLatin1(), 0, 99, {}, {}, {}), 12345);
  EXPECT_EQ(engine::ProbeRangeTotal(service.Url("/none.flv").toLatin1(), 0, 99, {}, {}, {}), -1);
  // Last() is the probe of the missing file, so the method and Range header are checked on it.
  EXPECT_EQ(Last().method, "HEAD");
  EXPECT_EQ(Last().Header("Range"), "bytes=0-99");
}

}  // namespace
