// Rules that answer a path with media files in turn, set a cookie or require one.
#include <gtest/gtest.h>

#include <QBuffer>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "maker_service_fixture.h"
#include "platform/http/http_client.h"

namespace {

using integration::MakerService;
using Fields = std::map<std::string, std::string>;

// Every case sets its rule on this one path. The file behind the path holds kOwn, which is served
// when no rule picks another file.
constexpr char kPath[] = "/live.m3u8";
const QByteArray kOwn = "#EXTM3U\n";
const QByteArray kFirst = "#EXTM3U\n{base}/1.ts\n";
// kSecond repeats kFirst's segment, adds a second one and ends the list, as the first case's
// growing playlist.
const QByteArray kSecond = "#EXTM3U\n{base}/1.ts\n{base}/2.ts\n#EXT-X-ENDLIST\n";
// The body of a 404 once an in_turn list is used up.
const QByteArray kNotFound = "not found\n";
const QByteArray kRefused = "cookie required";

// One request of kPath and what it gets.
struct Step {
  QByteArray cookie;  // the Cookie header; empty: none
  std::optional<platform::HttpRange> range;
  int status;
  QByteArray body;            // "{base}" stands for the service's address
  QByteArray setCookie = {};  // empty: no Set-Cookie header
};

struct RuleCase {
  const char* name;
  Fields rule;  // for kPath
  std::vector<Step> steps;
};

class BehaviourRuleTest : public ::testing::TestWithParam<RuleCase> {
 protected:
  // Writes every file a rule can name before each case. bytes.bin is the ten-byte file the range
  // case cuts.
  BehaviourRuleTest() {
    service.WriteFile("live.m3u8", kOwn);
    service.WriteFile("live/1.m3u8", kFirst);
    service.WriteFile("live/2.m3u8", kSecond);
    service.WriteFile("live/bytes.bin", "0123456789");
  }

  MakerService service;
};

TEST_P(BehaviourRuleTest, EachRequestGetsItsAnswer) {
  service.SetRule(kPath, GetParam().rule);

  // All steps share one service and one rule, so each answer depends on the requests before it,
  // e.g. on how far an in_turn list has gone.
  for (size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Step& step = GetParam().steps[i];
    SCOPED_TRACE("request " + std::to_string(i + 1));
    platform::HttpRequest request;
    request.url = service.Url(kPath).toLatin1();
    request.cookie = step.cookie;
    request.range = step.range;
    QByteArray setCookie;
    platform::HttpEvents events;
    // Records Set-Cookie from the response head for the check below.
    events.headersEnd = [&](const platform::ResponseHead& head) {
      setCookie = head.Value("Set-Cookie");
    };
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    platform::HttpClient client;

    const platform::HttpResult result = client.Perform(request, &body, events);

    EXPECT_EQ(result.status, step.status);
    // Copies the expected body first, because replace changes its object in place.
    EXPECT_EQ(body.data(), QByteArray(step.body).replace("{base}", service.Url("").toLatin1()));
    EXPECT_EQ(setCookie, step.setCookie);
  }
}

// In order: in_turn serves one file per request and then answers 404. A range is honoured on a
// listed file, so 2 to 4 of "0123456789" gives "234" with 206. A status rule keeps in_turn's
// bodies but replaces every status. require_cookie wants the exact name=value among ";"-separated
// pairs, with blanks and tabs around them ignored, so "session=abcd", "my_session=abc" and a bare
// "session" are refused.
INSTANTIATE_TEST_SUITE_P(
    Rules, BehaviourRuleTest,
    ::testing::Values(RuleCase{"InTurnGrowsThenEnds",
                               {{"in_turn", "/live/1.m3u8,/live/2.m3u8"}},
                               {{{}, {}, 200, kFirst},
                                {{}, {}, 200, kSecond},
                                {{}, {}, 404, kNotFound},
                                {{}, {}, 404, kNotFound}}},
                      RuleCase{
                          "InTurnKeepsRanges",
                          {{"in_turn", "/live/bytes.bin"}},
                          {{{}, platform::HttpRange{2, 4}, 206, "234"}, {{}, {}, 404, kNotFound}}},
                      RuleCase{"StatusWinsOverInTurn",
                               {{"in_turn", "/live/1.m3u8"}, {"status", "503"}},
                               {{{}, {}, 503, kFirst}, {{}, {}, 503, kNotFound}}},
                      RuleCase{"SetCookie",
                               {{"set_cookie", "session=abc; Path=/"}},
                               {{{}, {}, 200, kOwn, "session=abc; Path=/"}}},
                      RuleCase{"RequireCookie",
                               {{"require_cookie", "session=abc"}},
                               {{{}, {}, 403, kRefused},
                                {"session=abc", {}, 200, kOwn},
                                {"a=1;session=abc", {}, 200, kOwn},
                                {"a=1 ;\tsession=abc ; b=2", {}, 200, kOwn},
                                {"session=abcd", {}, 403, kRefused},
                                {"session=ab", {}, 403, kRefused},
                                {"my_session=abc", {}, 403, kRefused},
                                {"session", {}, 403, kRefused}}},
                      // A refusal carries nothing of the rule and uses up no file of the list.
                      RuleCase{"RequiredCookieComesFirst",
                               {{"require_cookie", "session=abc"},
                                {"in_turn", "/live/1.m3u8,/live/2.m3u8"},
                                {"set_cookie", "seen=1"}},
                               {{{}, {}, 403, kRefused},
                                {"session=abc", {}, 200, kFirst, "seen=1"},
                                {"other=1", {}, 403, kRefused},
                                {"session=abc", {}, 200, kSecond, "seen=1"},
                                {"session=abc", {}, 404, kNotFound, "seen=1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BehaviourRuleRefusalTest, RefusedRequestsAreStillLogged) {
  const MakerService service;
  service.SetRule(kPath, {{"require_cookie", "session=abc"}});

  EXPECT_EQ(service.Get(kPath).status, 403);
  // The log holds exactly the one refused request, so logging does not depend on passing the
  // cookie check.
  EXPECT_EQ(service.Requests().size(), 1);
}

class MalformedRuleTest : public ::testing::TestWithParam<Fields> {};

TEST_P(MalformedRuleTest, IsRefused) {
  const MakerService service;

  EXPECT_THROW(service.SetRule(kPath, GetParam()), std::runtime_error);
}

// SetRule must throw for an empty in_turn list, an empty entry after a trailing comma, and a
// required cookie with no "=" or with no name.
INSTANTIATE_TEST_SUITE_P(Rules, MalformedRuleTest,
                         ::testing::Values(Fields{{"in_turn", ""}},
                                           Fields{{"in_turn", "/live/1.m3u8,"}},
                                           Fields{{"require_cookie", "session"}},
                                           Fields{{"require_cookie", "=abc"}}));

}  // namespace
