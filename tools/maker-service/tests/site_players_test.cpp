// The site players: a value the site's player computed right gets the media or text, a wrong one
// 403, and the test's rules hold on these paths too. The expected values were computed apart from
// the service (Python's hashlib and the openssl command) from support/test_site_keys.h.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "maker_service_fixture.h"

namespace {

using integration::MakerService;
using Fields = std::map<std::string, std::string>;

const QByteArray kRefused = "bad token";

struct SiteCase {
  const char* name;
  std::string target;
  int status;
  QByteArray body;   // "{base}" and "{port}" stand for the service's address and port
  Fields rule = {};  // for the target's path, when not empty
};

void PrintTo(const SiteCase& site, std::ostream* out) { *out << site.name; }

class SitePlayerTest : public ::testing::TestWithParam<SiteCase> {
 protected:
  SitePlayerTest() {
    service.WriteFile("youku/0300020100ABCDEF", "youku segment");
    service.WriteFile("xunlei/clip.flv", "xunlei clip");
    service.WriteFile("baofeng/clip.mp4", "baofeng clip");
    service.WriteFile("aikechen/clip.flv", "aikechen clip");
  }

  MakerService service;
};

TEST_P(SitePlayerTest, ChecksThePlayersValues) {
  const SiteCase& site = GetParam();
  if (!site.rule.empty()) service.SetRule(site.target.substr(0, site.target.find('?')), site.rule);

  const integration::RawAnswer answer = service.Get(site.target);

  EXPECT_EQ(answer.status, site.status);
  EXPECT_EQ(answer.body, QByteArray(site.body)
                             .replace("{base}", service.Url("").toLatin1())
                             .replace("{port}", QByteArray::number(service.port())));
}

constexpr char kYouku[] =
    "/player/getFlvPath/sid/7c075d07333ebe18_01/st/flv/fileid/0300020100ABCDEF"
    "?K=k&ctype=12&ev=1&oip=1&token=50f9a89d&ep=";
constexpr char kXunlei[] =
    "/xunlei/clip.flv?key=f040b362951785458a4080e8c8a0ec7e&keya=1ad3994515dcf16e"
    "&keyb=c6565f8326195d15&key1=";
constexpr char kAikechen[] =
    "/aikechen/clip.flv?start=0&lt=1700000000&ls=seek&h=8bc1065ee18d92bb&r=";
constexpr char kCto51Key[] = "/51cto/key?type=m3u8&lesson_id=42&sign=";

INSTANTIATE_TEST_SUITE_P(
    Sites, SitePlayerTest,
    ::testing::Values(
        SiteCase{"Youku", std::string(kYouku) + "ep7Qs", 200, "youku segment"},
        // The sid and the token come from the ep the player was given.
        SiteCase{"YoukuOtherEp", std::string(kYouku) + "ep7Qt", 403, kRefused},
        SiteCase{"XunleiInfo", "/xunlei/info?file=clip.flv", 200,
                 R"({param1:c6ff081e,param2:71c223d8}{ip:"127.0.0.1:{port}",port:{port},)"
                 R"(path:"/xunlei/clip.flv"})"},
        SiteCase{"Xunlei", std::string(kXunlei) + "71c223d8", 200, "xunlei clip"},
        SiteCase{"XunleiOtherKey1", std::string(kXunlei) + "c6ff081e", 403, kRefused},
        SiteCase{"BaofengInfo", "/baofeng/info?file=clip.mp4", 200,
                 "{'ip':'127.0.0.1','port':'{port}','key':'2c19596fa5c1',"
                 "'path':'baofeng/clip.mp4'}"},
        SiteCase{"Baofeng", "/baofeng/clip.mp4?key=d3e6a6905a3e&filelen=12", 200, "baofeng clip"},
        // The key as handed out, not turned back with the alphabets.
        SiteCase{"BaofengEncodedKey", "/baofeng/clip.mp4?key=2c19596fa5c1&filelen=12", 403,
                 kRefused},
        SiteCase{"Aikechen", std::string(kAikechen) + "1700000000", 200, "aikechen clip"},
        SiteCase{"AikechenOtherTime", std::string(kAikechen) + "1700000001", 403, kRefused},
        SiteCase{"Cto51Key", std::string(kCto51Key) + "5c7896507aa586db77e8f2ce37291dca", 200,
                 "site-key-42"},
        SiteCase{"Cto51KeyOtherSign", std::string(kCto51Key) + "5c7896507aa586db77e8f2ce37291dcb",
                 403, kRefused},
        SiteCase{"Cto51SegmentKey", "/51cto?key=site-key-42&lesson_id=42", 200,
                 "f184c51b57634b0f3d2fbefe9c0faf60e38ace2ab82d9643922a00f727dab72e"},
        SiteCase{"Cto51OtherLesson", "/51cto?key=site-key-42&lesson_id=43", 403, kRefused},
        // "<v>{base}/tudou/1.flv</v><v>{base}/tudou/2.flv</v>", whose Base64 holds "+" and "=".
        SiteCase{"TudouLinks",
                 "/interface/getlink.php?url=u&type=flv&info=PHY%2Be2Jhc2V9L3R1ZG91LzEuZmx2PC92Pjx2"
                 "PntiYXNlfS90dWRvdS8yLmZsdjwvdj4%3D",
                 200, "{base}/tudou/1.flv\r\n{base}/tudou/2.flv"},
        SiteCase{"PptvKey", "/util/pptv_key.php", 200, "pptv-fresh-key"},
        SiteCase{"RequireCookie",
                 std::string(kYouku) + "ep7Qs",
                 403,
                 "cookie required",
                 {{"require_cookie", "session=abc"}}},
        SiteCase{"Status",
                 std::string(kCto51Key) + "5c7896507aa586db77e8f2ce37291dca",
                 503,
                 "site-key-42",
                 {{"status", "503"}}},
        SiteCase{"Expired",
                 std::string(kXunlei) + "71c223d8",
                 404,
                 "expired\n",
                 {{"expire_after_requests", "0"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
