// The per-site resolvers against scripted site answers, without a worker or a network.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <functional>
#include <optional>

#include "engine/resolvers/resolve_address.h"
#include "engine/resolvers/site_tokens.h"
#include "platform/locale_codepage.h"
#include "support/aes_encrypt.h"
#include "support/test_site_keys.h"

namespace {

using engine::ResolverWorker;
using Pages = std::function<std::optional<QByteArray>(const QByteArray& address)>;

// Every run starts with this as both the current address and the whole address list. `WithOld`
// appends it to expected lists, and a row expecting `{kOld}` is checking that the resolver changed
// nothing.
constexpr char kOld[] = "http://old/1.flv";
// The scripted service pages (`/util/pptv_key.php`, `/interface/getlink.php`, `/51cto`) all begin
// with this prefix.
constexpr char kServiceBase[] = "http://svc";
// Passed as the second argument of `ResolveAddress`. It is also the source name of the row whose
// renewal text becomes the cookie, which is why the hostile test skips it.
constexpr char kPortal[] = "portal.example";

QByteArray B64(const QByteArray& text) { return text.toBase64(); }

// Answers only an exact address match. Any other address gives `nullopt`, which the fake fetch
// reports as a failed request.
Pages Exact(const QMap<QByteArray, QByteArray>& pages) {
  return [pages](const QByteArray& address) -> std::optional<QByteArray> {
    // Checked first because `value()` on a missing key would give an empty array,
    // indistinguishable from a real empty answer.
    if (!pages.contains(address)) return std::nullopt;
    return pages.value(address);
  };
}

// A scripted site: pages by address, addresses that do not answer, and what was asked of it.
struct FakeSite {
  Pages pages;
  QStringList deadParts{"dead"};
  // The request logs, recorded in call order including failed fetches, let `more` checks count
  // requests and inspect referers and variants.
  QList<QByteArray> fetched;
  QList<QByteArray> referers;
  QList<engine::PageVariant> variants;
  QStringList logs;

  // The installed lambdas capture `this`, so this `FakeSite` must stay at the same place and alive
  // for as long as the worker may call them. `Resolved` keeps the two together for that reason.
  void Wire(ResolverWorker& w) {
    // Every request is recorded before the lookup. `*text` is written only on a hit and is left as
    // it was on a miss, and the return value tells the resolver which case happened.
    w.fetch = [this](const QByteArray& address, QByteArray* text, const QByteArray& referer,
                     const QByteArray&, engine::PageVariant variant) {
      fetched << address;
      variants << variant;
      referers << referer;
      const std::optional<QByteArray> page = pages(address);
      if (page) *text = *page;
      return page.has_value();
    };
    // An empty address is dead, an address holding any dead part is dead, and every other address
    // counts as alive. The liveness kind is ignored.
    w.alive = [this](engine::Liveness, const QByteArray& address) {
      if (address.isEmpty()) return false;
      for (const QString& part : deadParts)
        if (address.contains(part.toUtf8())) return false;
      return true;
    };
    // The Youku HD renewal row relies on this check, since its `KeyParam` contains `/expired`.
    w.expired = [](const QByteArray& address) { return address.contains("expired"); };
    // Gives 123456 only for an address containing `key=` probed with `rangeEnd` 500000, and -1
    // otherwise. The Xunlei row expects `contentRangeTotal` to be 123456, so its probe must meet
    // both conditions.
    w.rangeTotal = [](const QByteArray& address, qint64 rangeEnd) -> qint64 {
      return address.contains("key=") && rangeEnd == 500000 ? 123456 : -1;
    };
    w.log = [this](const QString& text, int) { logs << text; };
    // A no-op, so retry loops in the resolvers run at once.
    w.sleep = [](qint64) {};
    w.serviceRenewal = [] { return QByteArray("http://svc/renew"); };
  }
};

platform::SiteKeys TestSiteKeys() {
  platform::SiteKeys keys;
  keys.youkuKey = test_site_keys::kYoukuKey;
  keys.youkuPlayer = "http://player";
  keys.xunleiKey = test_site_keys::kXunleiKey;
  keys.baofengFrom = test_site_keys::kBaofengFrom;
  keys.baofengTo = test_site_keys::kBaofengTo;
  keys.cto51Key = test_site_keys::kCto51Key;
  keys.pptvRelay = "http://relay";
  return keys;
}

// Bundled so that a row's extra checks can see both the worker's outputs and what was asked of the
// site.
struct Resolved {
  ResolverWorker w;
  FakeSite site;
};

struct ResolverCase {
  const char* name;
  // Copied into the task's `SourceName`, and this value picks the resolver that runs.
  const char* sourceName;  // UTF-8
  // Runs after `SourceName` is set and before resolving, filling the task fields the site needs.
  std::function<void(tasks::Rmusic&)> recipe;
  Pages pages;
  tasks::AddressLines expected;  // the address list after the resolvers; the current address is
                                 // its first entry
  std::function<void(const Resolved&)> more = {};
  // PPTV overrides this list to kill its server and port addresses and force the relay.
  QStringList deadParts = {"dead"};
};

// Applies the case to a fresh task and worker, wires the fake site, gives the worker its folder,
// service base, keys and label, starts from `kOld`, then resolves once.
void RunCase(const ResolverCase& c, tasks::Rmusic& task, Resolved& r, const QString& folder) {
  task.SourceName.set(QString::fromUtf8(c.sourceName));
  if (c.recipe) c.recipe(task);
  r.site.pages = c.pages;
  r.site.deadParts = c.deadParts;
  r.site.Wire(r.w);
  // The caller passes the temporary folder with a trailing slash. The CNTV row then lists
  // `albumFolder + "cntv"` for the file the resolver wrote.
  r.w.albumFolder = folder;
  r.w.serviceBase = kServiceBase;
  r.w.siteKeys = TestSiteKeys();
  r.w.label = "L:";
  // The list and the current address are both `kOld`, so "unchanged" means exactly `{kOld}` with
  // `address == kOld`.
  r.w.addresses = {kOld};
  r.w.address = kOld;
  engine::ResolveAddress(r.w, kPortal);
}

// Rows expect each resolved address repeated a fixed number of times, such as 10 for Qiyi, 5 for
// Letv and 3 for the Sohu stream clip.
tasks::AddressLines Times(int n, const QByteArray& address) { return tasks::AddressLines(n, address); }
// New entries come first and `kOld` stays last. For example `WithOld(Times(10, a))` holds 11
// entries.
tasks::AddressLines WithOld(tasks::AddressLines lines) { return lines << kOld; }

// Wraps the 51CTO segment key under the site key with AES-128-ECB and gives it as hex. The 51CTO
// row serves this as the service answer and expects `hlsKey` to come back as the unwrapped segment
// key.
QByteArray CtoWrappedKey() {
  const QByteArray wrapped =
      testing_support::AesEncrypt(EVP_aes_128_ecb(), test_site_keys::kCto51SegmentKey,
                                  test_site_keys::kCto51Key, {}, true);
  return wrapped.toHex();
}

// Built once on first use and shared by both tests.
const QList<ResolverCase>& Cases() {
  static const QList<ResolverCase> cases = {
      {"QiyiTestsBackupsUntilOneAnswers", "奇艺网",
       [](tasks::Rmusic& t) {
         // The resolver appends `retry=1` and then carries each answer's `z` into the next
         // request. `dead.mp4` and `dead2.mp4` fail the liveness check and the third answer's
         // `good.mp4` is kept.
         t.RenewUrl.set("http://q/d");
         t.StartMark.set(B64("<a>"));
         t.EndMark.set(B64("</a>"));
       },
       Exact({{"http://q/d?retry=1", R"({"l":"<a>http://m/dead.mp4</a>","z":"Z1"})"},
              {"http://q/d?z=Z1&retry=1", R"({"l":"<a>http://m/dead2.mp4</a>","z":"Z2"})"},
              {"http://q/d?z=Z2&retry=1", R"({"l":"<a>http://m/good.mp4</a>","z":"Z3"})"}}),
       WithOld(Times(10, "http://m/good.mp4")),
       [](const Resolved& r) {
         // Both the last and the current address take the address that answered.
         EXPECT_EQ(r.w.task.LastUrl.get(), "http://m/good.mp4");
         EXPECT_EQ(r.w.task.CurrentUrl.get(), "http://m/good.mp4");
         EXPECT_TRUE(r.site.logs.contains("进入地址测试,C接口:http://m/dead.mp4"));
         EXPECT_TRUE(r.site.logs.contains("得到可用地址:http://m/good.mp4"));
         EXPECT_TRUE(r.site.logs.contains("L:最终地址:http://m/good.mp4"));
       }},
      {"QiyiStreamingSourceAsksTheServiceWhenTheSiteIsSilent", "奇艺网",
       [](tasks::Rmusic& t) {
         t.RenewUrl.set("http://q/videos/fms/d");
         t.StartMark.set(B64("<a>"));
         t.EndMark.set(B64("</a>"));
       },
       Exact({{"http://svc/renew", "<a>http://h/videos/fms/x/y.f4v</a>"}}),
       WithOld(Times(10, "rtmpe://h/flvwww/mp4:fms/x/y.f4v")),
       [](const Resolved& r) {
         // The site is asked four times with `?v=` before the service is used.
         EXPECT_EQ(r.site.fetched.count("http://q/videos/fms/d?v="), 4);
       }},
      {"SohuAsksTheFileServerAgainWhenTheCheckFails", "搜狐",
       [](tasks::Rmusic& t) {
         t.RenewUrl.set("http://s/d");
         t.KeyParam.set("a=1&xfsize=5000&b=2");
         t.SegmentNo = 2;
       },
       Exact({{"http://s/d", R"({"clipsURL":["http://c/1.mp4","http:\/\/c\/2.mp4"],)"
                             R"("su":["/n1.mp4","/n2.mp4"],"allot":"al","reserveIp":"rs"})"},
              {"http://al/?prot=9&prod=flash&pt=1&file=/2.mp4&new=/n2.mp4", "http://dead/|x|y|K1|"},
              {"http://al/?prot=9&prod=flash&pt=1&file=/2.mp4&new=/n2.mp4&idc=623",
               "http://f/|x|y|K2|"}}),
       Times(10, "http://f/n2.mp4?key=K2"),
       [](const Resolved& r) {
         EXPECT_EQ(r.w.segmentedTotal, 5000);
         EXPECT_EQ(r.w.task.CheckAgent.get(), "1");
         EXPECT_EQ(r.w.task.SourceKey.get(), "SOHUHD");
         EXPECT_TRUE(r.site.logs.contains("地址校验失败,重新获取新地址idc=623"));
       }},
      {"SohuStreamClipGoesToTheReserveHostAfterTwoFailures", "搜狐高清",
       [](tasks::Rmusic& t) {
         t.RenewUrl.set("http://s/d");
         t.SegmentNo = 1;
       },
       Exact({{"http://s/d", R"({"clipsURL":["http://c/stream/v/1.mp4"],"allot":"al","reserveIp":"rs"})"},
              {"http://rs/?prot=2&type=1&0.113175", "http://h|z"}}),
       Times(3, "http://h:80/vod/mp4/v/1.mp4"),
       [](const Resolved& r) {
         EXPECT_EQ(r.w.playPath, "mp4/v/1.mp4");
         EXPECT_EQ(r.w.segmentedTotal, -1);
         EXPECT_EQ(r.site.fetched.count("http://al/?prot=2&type=1&0.113175"), 3);
       }},
      {"SohuWithoutClipLogsAndKeepsTheAddresses", "搜狐",
       [](tasks::Rmusic& t) {
         // A null clip entry is logged as an error, and the addresses and `SourceKey` are left
         // untouched.
         t.RenewUrl.set("http://s/d");
         t.SegmentNo = 1;
       },
       Exact({{"http://s/d", R"({"clipsURL":[null],"allot":"al"})"}}), {kOld},
       [](const Resolved& r) {
         EXPECT_TRUE(r.site.logs.contains("error:sohu#1001"));
         EXPECT_EQ(r.w.task.SourceKey.get(), "");
       }},
      {"SohuTvTakesTheMarkedValueWithTheTaskReferer", "搜狐视频",
       [](tasks::Rmusic& t) {
         t.RenewUrl.set(B64("http://t/r"));
         t.StartMark.set(B64("<v>"));
         t.EndMark.set(B64("</v>"));
         // The task referer is expected as the referer of the first fetch.
         t.Referer.set("http://ref/");
       },
       Exact({{"http://t/r", "x<v>http://m/tv.mp4</v>"}}), {"http://m/tv.mp4"},
       [](const Resolved& r) { EXPECT_EQ(r.site.referers.value(0), "http://ref/"); }},
      {"CntvKeepsTheChapterListAndTakesTheHighList", "中国网络电视台",
       [](tasks::Rmusic& t) {
         // The dead last address forces a fetch. Quality `high` selects `chapters2` over
         // `chapters`, and `SegmentNo` 2 picks its second entry, `h2.mp4`.
         t.LastUrl.set("http://dead/last");
         t.ClipId.set("c1");
         t.Quality.set("high");
         t.SegmentNo = 2;
         t.RenewUrl.set(B64("http://cn/c1"));
       },
       Exact({{"http://cn/c1", R"({"chapters":[{"url":"http://m/a1.mp4"},{"url":"http://m/a2.mp4"}],)"
                               R"("chapters2":[{"url":"http:\/\/m\/h1.mp4"},{"url":"http:\/\/m\/h2.mp4"}]})"}}),
       WithOld(Times(5, "http://m/h2.mp4")),
       [](const Resolved& r) {
         EXPECT_EQ(QDir(r.w.albumFolder + "cntv").entryList(QDir::Files).size(), 1);
         EXPECT_TRUE(r.site.logs.contains("本地计算地址:http://m/h2.mp4"));
       }},
      {"CntvLeavesALiveLastAddressAlone", "中国网络电视台",
       [](tasks::Rmusic& t) {
         t.LastUrl.set("http://m/last.mp4");
         t.RenewUrl.set(B64("http://cn/c1"));
       },
       Exact({}), {kOld}, [](const Resolved& r) { EXPECT_TRUE(r.site.fetched.isEmpty()); }},
      {"YoukuBuildsThePlayerAddressWithSidAndToken", "优酷网",
       [](tasks::Rmusic& t) {
         // `&ctype=12` is appended to the decoded address. Quality `flv` selects the `flv` object,
         // whose `fileid` and `key` go into the player address along with `ip` as `oip` and `ep`.
         // The `sid` and `token` parts come from the site keys.
         t.RenewUrl.set(B64("http://yk/r?vid=1"));
         t.Quality.set("flv");
         t.SegmentNo = 2;
       },
       Exact({{"http://yk/r?vid=1&ctype=12",
               R"({"ip":16909060,"ep":"EP1","mp4":{"fileid":"no","key":"no"},)"
               R"("flv":{"fileid":"9001_01.flv","key":"K"}})"}}),
       WithOld({"http://player/player/getFlvPath/sid/2ce933d638a31d6d_01/st/flv/fileid/"
                "9001_01.flv?K=K&ctype=12&ev=1&oip=16909060&token=c91368ce&ep=EP1"}),
       [](const Resolved& r) { EXPECT_EQ(r.w.task.LastUrl.get(), QString::fromLatin1(r.w.address)); }},
      {"YoukuHdStreamsTheFileOfItsAddress", "优酷高清",
       [](tasks::Rmusic& t) {
         // The file id is taken from the path and the host from `server=`. The decoded `SwfUrl`
         // lands in `swfUrl`.
         t.KeyParam.set("http://yk/st/flv/fileid/F1?server=srv.example");
         t.SwfUrl.set(B64("http://swf/p.swf"));
       },
       Exact({}), WithOld(Times(10, "rtmpe://srv.example/flv:F1")),
       [](const Resolved& r) { EXPECT_EQ(r.w.swfUrl, "http://swf/p.swf"); }},
      {"YoukuHdRenewsAnExpiredAddress", "优酷高清",
       [](tasks::Rmusic& t) { t.KeyParam.set("http://yk/expired?fileid=F2&server=s2"); },
       Exact({{"http://svc/renew", "http://yk/x?fileid=F3&server=s3\r\n"}}),
       WithOld(Times(10, "rtmpe://s3/mp4:F3")),
       [](const Resolved& r) { EXPECT_EQ(r.w.task.KeyParam.get(), "http://yk/x?fileid=F3&server=s3"); }},
      {"TudouAsksAgainWithTheSiteValueWhenTheFirstAddressFails", "土豆网",
       [](tasks::Rmusic& t) { t.RenewUrl.set("http://td/r?id=1"); },
       [](const QByteArray& address) -> std::optional<QByteArray> {
         // The first page holds `npc=NP7` inside `&amp;`-escaped HTML. The second request appends
         // `&np=NP7`, and the service then answers by whether the base64 `info` came from that
         // second page.
         if (address == "http://td/r?id=1") return "<a href='x&amp;npc=NP7&amp;q=1'>";
         if (address == "http://td/r?id=1&np=NP7") return "<second/>";
         if (!address.startsWith("http://svc/interface/getlink.php?")) return std::nullopt;
         const QUrlQuery query(QString::fromLatin1(address.mid(address.indexOf('?') + 1)));
         // The `url` parameter must decode to the original renewal address, otherwise the fake
         // service stays silent.
         if (QByteArray::fromBase64(query.queryItemValue("url", QUrl::FullyDecoded).toLatin1()) != "http://td/r?id=1")
           return std::nullopt;
         const QByteArray info =
             QByteArray::fromBase64(query.queryItemValue("info", QUrl::FullyDecoded).replace("%2B", "+").toLatin1());
         // Two addresses split by a blank line give three copies of each, per the expected list.
         if (info.contains("second")) return "http://m/td2.flv\r\n\r\nhttp://m/td3.flv\r\n";
         return "http://m/dead.flv";
       },
       WithOld(Times(3, "http://m/td2.flv") + Times(3, "http://m/td3.flv")),
       [](const Resolved& r) { EXPECT_TRUE(r.site.logs.contains("获得NP:NP7")); }},
      {"PptvTriesTheServerThenItsPortThenTheRelay", "PPTV",
       [](tasks::Rmusic& t) { t.RenewUrl.set(B64("http://pp/r")); },
       Exact({{"http://pp/r", "<server_host>h1:81</server_host><rid>/v.mp4?key=OLD&amp;type=web</rid>"},
              {"http://svc/util/pptv_key.php", "NEW\r\n"}}),
       {"http://relay/h1:81/v.mp4?key=NEW&amp;type=web"}, {},
       {"http://h1:81/", "http://h1:8080/"}},
      {"JoyJoinsHostAndPath", "激动网", [](tasks::Rmusic& t) { t.RenewUrl.set("http://joy/r"); },
       Exact({{"http://joy/r", "<hostpath>http://jh/</hostpath><url>v/1.flv</url>"}}),
       WithOld({"http://jh/v/1.flv"})},
      {"LetvTakesEveryMarkedAddress", "乐视网",
       [](tasks::Rmusic& t) {
         // Each marked address is kept with escaped slashes restored. `BAD` does not occur in the
         // answer, so no fallback happens.
         t.RenewUrl.set(B64("http://lt/r"));
         t.StartMark.set(B64("<u>"));
         t.EndMark.set(B64("</u>"));
         t.HitParam.set(B64("BAD"));
       },
       Exact({{"http://lt/r", R"(<u>http://l/1.mp4</u><u>http:\/\/l\/2.mp4</u>)"}}),
       Times(5, "http://l/1.mp4") + Times(5, "http://l/2.mp4")},
      {"LetvBadAnswerGoesToTheService", "乐视网",
       [](tasks::Rmusic& t) {
         t.RenewUrl.set(B64("http://lt/r"));
         t.StartMark.set(B64("<u>"));
         t.EndMark.set(B64("</u>"));
         t.HitParam.set(B64("BAD"));
       },
       Exact({{"http://lt/r", "<u>http://l/x</u>BAD"}, {"http://svc/renew", "<u>http://l/s.mp4</u>"}}),
       Times(5, "http://l/s.mp4")},
      {"LetvKeepsAHundredEntriesOfAHugeList", "乐视网",
       [](tasks::Rmusic& t) {
         t.RenewUrl.set(B64("http://lt/r"));
         t.StartMark.set(B64("<u>"));
         t.EndMark.set(B64("</u>"));
       },
       [](const QByteArray& address) -> std::optional<QByteArray> {
         if (address != "http://lt/r") return std::nullopt;
         QByteArray answer;
         // From 5000 marked addresses only the first 20 are kept, five copies each, for 100
         // entries.
         for (int i = 0; i < 5000; ++i) answer += "<u>http://l/" + QByteArray::number(i) + "</u>";
         return answer;
       },
       [] {
         tasks::AddressLines lines;
         for (int i = 0; i < 20; ++i) lines += Times(5, "http://l/" + QByteArray::number(i));
         return lines;
       }()},
      {"YinyuetaiRefetchesUntilTheAddressAnswers", "音悦台",
       [](tasks::Rmusic& t) {
         t.LastUrl.set("http://dead/y");
         t.RenewUrl.set(B64("http://yy/r"));
       },
       Exact({{"http://yy/r", R"({"url":"http:\/\/m\/y.mp4"})"}}), WithOld(Times(5, "http://m/y.mp4"))},
      {"Site17173TakesTheSegmentsItem", "17173播客",
       [](tasks::Rmusic& t) {
         // `SegmentNo` 2 takes the second `|` item, with `&amp;` unescaped.
         t.RenewUrl.set(B64("http://17/r"));
         t.StartMark.set(B64("<list>"));
         t.EndMark.set(B64("</list>"));
         t.SplitMark.set(B64("|"));
         t.SegmentNo = 2;
       },
       Exact({{"http://17/r", "<list>http://a/1|http://a/2?x=1&amp;y=2|http://a/3</list>"}}),
       Times(3, "http://a/2?x=1&y=2")},
      {"SinaTakesTheSegmentsDurl", "新浪网",
       [](tasks::Rmusic& t) {
         t.RenewUrl.set(B64("http://sn/r"));
         // The `durl` whose `order` is 2 is taken and its CDATA removed.
         t.SegmentNo = 2;
       },
       Exact({{"http://sn/r", "<durl><order>1</order><url><![CDATA[http://s/1.flv]]></url></durl>"
                              "<durl><order>2</order><url><![CDATA[http://s/2.flv]]></url></durl>"}}),
       {"http://s/2.flv"}},
      {"WasuTakesTheMarkedValue", "华数TV",
       [](tasks::Rmusic& t) {
         t.RenewUrl.set(B64("http://ws/r"));
         t.StartMark.set(B64("<v>"));
         t.EndMark.set(B64("</v>"));
       },
       Exact({{"http://ws/r", "<v>http://w/1.mp4</v>"}}), {"http://w/1.mp4"}},
      {"WasuAnswerWithoutMarkersChangesNothing", "华数TV",
       [](tasks::Rmusic& t) {
         t.RenewUrl.set(B64("http://ws/r"));
         t.StartMark.set(B64("<v>"));
         t.EndMark.set(B64("</v>"));
       },
       Exact({{"http://ws/r", "<x>http://w/1.mp4</x>"}}), {kOld}},
      {"XunleiComputesItsKeysAndProbesTheTotal", "迅雷看看",
       [](tasks::Rmusic& t) { t.RenewUrl.set("http://xl/r-keys"); },
       Exact({{"http://xl/r-keys", R"({param1:P1,param2:P2}{ip:"1.2.3.4:81",port:81,path:"/xunlei/a.flv"})"}}),
       Times(3, "http://1.2.3.4:81/xunlei/a.flv?key=b7139ad0997ab23318c6a9700b94618f&key1=P2"
                "&keya=b3f24e1660d76729&keyb=75870d1d504f3d04"),
       [](const Resolved& r) { EXPECT_EQ(r.w.contentRangeTotal, 123456); }},
      {"BaofengDecodesItsKey", "暴风影音",
       [](tasks::Rmusic& t) {
         t.RenewUrl.set("http://bf/r");
         // The key is recoded with the from/to tables and `Suffix` becomes `filelen`.
         t.Suffix.set("777");
       },
       Exact({{"http://bf/r", "{'ip':'1.2.3.4','port':'81','key':'01ab','path':'b/x.flv'}"}}),
       {"http://1.2.3.4:81/b/x.flv?key=fe54&filelen=777"}},
      {"AikechenSignsPathAndTime", "爱课程",
       [](tasks::Rmusic& t) {
         t.RenewUrl.set("http://ak/meta");
         // `KeyParam` feeds the signature. `ssl` false means the ssl page is not asked for, and
         // `expected` is empty because the address holds the current time.
         t.KeyParam.set("akc-sign");
       },
       Exact({{"http://ak/meta", R"(<metadata name="host">http://ak/</metadata>)"
                                 R"(<metadata name="url">aikechen/v.mp4</metadata>)"
                                 R"(<metadata name="live">false</metadata><metadata name="ssl">false</metadata>)"},
              {"http://ak/ssl/host.shtml", "ok"}}),
       {},
       [](const Resolved& r) {
         const QRegularExpression shape(
             R"(^http://ak/aikechen/v\.mp4\?lv=150106-1&lt=(\d{14})&ls=seek&h=([0-9a-f]{16})&r=(\d{14})$)");
         const QRegularExpressionMatch match = shape.match(QString::fromLatin1(r.w.address));
         ASSERT_TRUE(match.hasMatch()) << r.w.address.constData();
         // The two 14-digit time fields must carry the same value, and `h` must equal
         // `AikechenToken` of path, time and `KeyParam`.
         EXPECT_EQ(match.captured(1), match.captured(3));
         EXPECT_EQ(match.captured(2).toLatin1(),
                   engine::resolvers::AikechenToken("aikechen/v.mp4", match.captured(1).toLatin1(),
                                                    "akc-sign"));
         EXPECT_EQ(r.w.addresses, WithOld({r.w.address}));
         EXPECT_FALSE(r.site.fetched.join().contains("ssl.shtml"));
         EXPECT_TRUE(r.w.cookieStore);
         // Every fetch in this row uses the `Aikechen` page variant.
         EXPECT_EQ(r.site.variants.count(engine::PageVariant::Aikechen), r.site.variants.size());
       }},
      {"Cto51UnwrapsTheSegmentKey", "51CTO学院",
       [](tasks::Rmusic& t) {
         // The key URI gains `&sign=...`. The key page's `site+value` is sent to the service
         // escaped as `site%2Bvalue` with `lesson_id` 7, and the wrapped answer is unwrapped into
         // `hlsKey` while the addresses stay `{kOld}`.
         t.RenewUrl.set(B64("http://c51/lesson/7.m3u8"));
         t.KeyParam.set("sig");
       },
       Exact({{"http://c51/lesson/7.m3u8",
               "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"http://c51/key?x=1&lesson_id=7\"\n"
               "#EXTINF:1,\nseg0.ts\n"},
              {"http://c51/key?x=1&lesson_id=7&sign=ac4dae2bf3fb924b5deb74e681c17e60", "site+value"},
              {"http://svc/51cto?key=site%2Bvalue&lesson_id=7", CtoWrappedKey()}}),
       {kOld},
       [](const Resolved& r) {
         EXPECT_EQ(r.w.hlsKey, test_site_keys::kCto51SegmentKey);
         EXPECT_TRUE(r.w.playlist.startsWith("#EXTM3U"));
       }},
      {"HunanTakesTheMarkedValueWhenTheLastAddressIsGone", "芒果TV",
       [](tasks::Rmusic& t) {
         t.LastUrl.set("http://dead/h");
         t.RenewUrl.set("http://hn/r");
         t.StartMark.set(B64("<v>"));
         t.EndMark.set(B64("</v>"));
       },
       Exact({{"http://hn/r", "<v>http://h/1.mp4</v>"}}), {"http://h/1.mp4"}},
      {"BilibiliTakesMainThenBackupAddresses", "哔哩哔哩",
       [](tasks::Rmusic& t) {
         t.RenewUrl.set("http://bl/r");
         // `DocReferer`, not `Referer`, is expected on the fetch. Main `url` entries come before
         // `backup_url` entries.
         t.DocReferer.set("http://doc/");
         t.StartMark.set(B64("<url><![CDATA["));
         t.EndMark.set(B64("</url>"));
       },
       Exact({{"http://bl/r", "<durl><url><![CDATA[http://b/1.flv]]></url><backup_url>"
                              "<url><![CDATA[http://b/1b.flv]]></url></backup_url></durl>"}}),
       {"http://b/1.flv", "http://b/1b.flv"},
       [](const Resolved& r) { EXPECT_EQ(r.site.referers.value(0), "http://doc/"); }},
      {"PortalRenewalTextIsTheCookie", kPortal,
       [](tasks::Rmusic& t) { t.RenewUrl.set(B64("a=1; b=2")); }, Exact({}), {kOld},
       [](const Resolved& r) { EXPECT_EQ(r.w.cookie, "a=1; b=2"); }},
  };
  return cases;
}

TEST(ResolverTable, EachSiteWritesBackWhatItsAnswerHolds) {
  for (const ResolverCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    tasks::Rmusic task;
    // Each row gets its own task, worker, fake site and temporary folder, so no state carries over
    // between rows.
    Resolved r{ResolverWorker(task), {}};
    RunCase(c, task, r, folder.path() + "/");
    // An empty expected list skips the address check, leaving it to the row's own checks.
    if (!c.expected.isEmpty()) {
      EXPECT_EQ(r.w.addresses, c.expected);
      EXPECT_EQ(r.w.address, c.expected.first());
    }
    if (c.more) c.more(r);
  }
}

// Every row, given answers that are empty, absurd, huge, of the wrong types or cut short, ends
// without a crash and leaves the addresses as they were.
TEST(ResolverTable, HostileAnswersLeaveTheAddressesAlone) {
  // The hostile answers are: empty, binary, 4 MiB of `{`, JSON with wrong types, and texts cut
  // short in each format the rows use.
  const QList<QByteArray> hostile = {
      "",
      QByteArray("\x00\xff\xfe<<<>>>\"\"''", 14),
      QByteArray(4 << 20, '{'),
      R"({"ip":1,"ep":null,"url":[],"clipsURL":"null","allot":{},"chapters":{"url":3},"flv":[1,2],)"
      R"("path":false,"sh":0})",
      R"({"chapters":[{"url":"http://m/a1)",
      "<u>http://l/1.mp4",
      "{'ip':'1.2.3.4','port':'",
      "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"http://c51/key?lesson_id=",
      "|||",
      "<host>http://ak/</host><url>",
  };
  QSet<QByteArray> names;
  // A set is used because several rows share a source name and each resolver should run once per
  // answer.
  for (const ResolverCase& c : Cases()) names.insert(c.sourceName);
  for (const QByteArray& name : names) {
    if (name == kPortal) continue;  // its text is the cookie, whatever it holds
    for (const QByteArray& answer : hostile) {
      SCOPED_TRACE(name.constData() + (" / " + answer.left(40)).toStdString());
      QTemporaryDir folder;
      tasks::Rmusic task;
      Resolved r{ResolverWorker(task), {}};
      // The recipe gives any resolver what it needs to reach a fetch: a dead last address, a
      // base64 renewal address, marks and segment 1. Every address, including the service renewal,
      // answers with the hostile text.
      const ResolverCase c{"hostile", name.constData(),
                           [](tasks::Rmusic& t) {
                             t.RenewUrl.set(B64("http://site/list/x.m3u8"));
                             t.LastUrl.set("http://dead/last");
                             t.StartMark.set(B64("<u>"));
                             t.EndMark.set(B64("</u>"));
                             t.SegmentNo = 1;
                           },
                           [answer](const QByteArray&) { return std::optional<QByteArray>(answer); },
                           {}};
      RunCase(c, task, r, folder.path() + "/");
      EXPECT_EQ(r.w.addresses, tasks::AddressLines{kOld});
      EXPECT_EQ(r.w.address, kOld);
    }
  }
}

}  // namespace
