// Tasks whose addresses come from their site's resolver, downloaded from the maker's service as
// that site: each file arrives whole, and an expired address is renewed through the resolver.
#include <functional>
#include <map>
#include <string>

#include "engine/engine_branches.h"
#include "engine_fixture.h"
#include "support/test_site_keys.h"
#include "tasks/status_texts.h"

namespace engine_test {
namespace {

// Encodes the text's UTF-8 bytes as base64. Some cases store RenewUrl, markers and other fields in
// this form and others store them as plain bytes, depending on the site.
QByteArray B64(const QString& text) { return text.toUtf8().toBase64(); }

// The clip metadata the AIKECHEN site answers, its file under the service's own address.
QString AikechenMeta(const char* ssl) {
  // The ssl argument goes verbatim into the ssl element. The first test passes "true" along with
  // rules for the /ssl pages, and the later tests pass "false" with no such rules.
  return QStringLiteral(R"(<metadata name="host">{base}/</metadata><metadata name="url">aikechen/v.flv</metadata>)"
                        R"(<metadata name="live">false</metadata><metadata name="ssl">%1</metadata>)")
      .arg(QLatin1String(ssl));
}

// The cases' set-up functions reach the service through the fixture.
class ResolverRunTest : public EngineTest {
 public:
  using EngineTest::service;

  // Every case in every test of this fixture shares these settings. youkuPlayer points at the
  // service root so that resolver's player requests come back to the test service.
  ResolverRunTest() {
    branches = std::make_shared<engine::EngineBranches>();
    settings.cookieSite = QStringLiteral("portal.example");
    settings.siteKeys.youkuKey = test_site_keys::kYoukuKey;
    settings.siteKeys.youkuPlayer = service.Url("");
    settings.siteKeys.xunleiKey = test_site_keys::kXunleiKey;
    settings.siteKeys.baofengFrom = test_site_keys::kBaofengFrom;
    settings.siteKeys.baofengTo = test_site_keys::kBaofengTo;
    settings.siteKeys.cto51Key = test_site_keys::kCto51Key;
  }

  // Stores the text as UTF-8 bytes at path, so a resolver that fetches that path reads it as its
  // answer.
  void Text(const QString& path, const QString& text) const { service.WriteFile(path, text.toUtf8()); }
  // Gives the service address as unencoded Latin-1 bytes, for fields that take a plain address
  // rather than B64(service.Url(...)).
  QByteArray Url(const QString& path) const { return service.Url(path).toLatin1(); }
  // Both marks are stored base64-encoded; they bound the text the resolver cuts out of its answer
  // as the address.
  void Markers(tasks::Rmusic& task, const QString& start, const QString& end) const {
    task.StartMark.set(B64(start));
    task.EndMark.set(B64(end));
  }
  // Joins the second element of each host row with newlines, so a failed expectation prints the
  // whole run log.
  QString Log() const {
    QStringList lines;
    for (const auto& row : host.rows) lines << row.second;
    return lines.join('\n');
  }
  // Counts by prefix, so a request that carries a query string after path still counts.
  int Requests(const QByteArray& path) const {
    int count = 0;
    for (const auto& request : MediaRequests())
      if (request.target.startsWith(path)) ++count;
    return count;
  }
};

struct RunCase {
  const char* name;
  const char* sourceName;  // UTF-8
  const char* media;       // where the service keeps the file the task must end up with
  // Runs after the task exists with a dead address and its source name, and before RunWorker, so
  // anything set here overrides NewTask's defaults.
  std::function<void(ResolverRunTest&, tasks::Rmusic&)> setUp;
};

// The task's own address is gone: only what its resolver finds can fetch the file.
TEST_F(ResolverRunTest, EachSiteDownloadsThroughItsResolver) {
  const QList<RunCase> cases = {
      {"qiyi", "奇艺网", "qiyi/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         // The first answer points at gone.flv, which is never written, so the run only completes
         // if the in_turn rule hands out a2 on a later request to /qiyi/d.
         t.Text("qiyi/a1.txt", R"({"l":"<a>{base}/qiyi/gone.flv</a>","z":"Z1"})");
         t.Text("qiyi/a2.txt", R"({"l":"<a>{base}/qiyi/v.flv</a>","z":"Z2"})");
         t.service.SetRule("/qiyi/d", {{"in_turn", "/qiyi/a1.txt,/qiyi/a2.txt"}});
         task.RenewUrl.set(t.Url("/qiyi/d"));
         t.Markers(task, "<a>", "</a>");
       }},
      {"sohu", "搜狐", "sohu/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         // The loopback host and port go into allot and reserveIp so the resolver's follow-up
         // requests land back on this service; the "/" rule answers a pipe-separated body that
         // starts with the service URL.
         const QString host = QStringLiteral("127.0.0.1:%1").arg(t.service.port());
         t.Text("sohu/d.txt", R"({"clipsURL":["http://clips.example/2.flv"],"su":["/sohu/v.flv"],)"
                              R"("allot":")" + host + R"(","reserveIp":")" + host + R"("})");
         t.service.SetRule("/", {{"body", t.service.Url("/").toStdString() + "|x|y|K2|"}});
         task.RenewUrl.set(t.Url("/sohu/d.txt"));
         // Segment numbers count from 1 in these cases: here su has one entry, and in the cntv and
         // 17173 cases SegmentNo 2 selects the second of two entries.
         task.SegmentNo = 1;
       }},
      {"sohutv", "搜狐视频", "sohutv/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         t.Text("sohutv/r.txt", "<v>{base}/sohutv/v.flv</v>");
         task.RenewUrl.set(B64(t.service.Url("/sohutv/r.txt")));
         t.Markers(task, "<v>", "</v>");
       }},
      {"cntv", "中国网络电视台", "cntv/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         // Two chapters are listed, and SegmentNo 2 below picks v.flv. other.flv and gone.flv are
         // never written, so picking either of them fails the case.
         t.Text("cntv/c1.txt", R"({"chapters":[{"url":"{base}/cntv/other.flv"},{"url":"{base}/cntv/v.flv"}]})");
         task.LastUrl.set(t.service.Url("/cntv/gone.flv"));
         task.ClipId.set("c1");
         task.SegmentNo = 2;
         task.RenewUrl.set(B64(t.service.Url("/cntv/c1.txt")));
       }},
      {"youku", "优酷网", "youku/9001_00.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         // fileid matches the name the media is stored under, and Quality "flv" selects this flv
         // entry.
         t.Text("youku/r.txt", R"({"ip":167838211,"ep":"EP1","flv":{"fileid":"9001_00.flv","key":"K"}})");
         task.RenewUrl.set(B64(t.service.Url("/youku/r.txt?vid=1")));
         task.Quality.set("flv");
         task.SegmentNo = 1;
       }},
      {"tudou", "土豆网", "tudou/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         // The first answer gives a dead address plus an &amp;-escaped link carrying npc; only the
         // second answer, served through in_turn, names the real file.
         t.Text("tudou/a1.txt", "<v>{base}/tudou/gone.flv</v><a href='p?x=1&amp;npc=NP7&amp;y=2'>");
         t.Text("tudou/a2.txt", "<v>{base}/tudou/v.flv</v>");
         t.service.SetRule("/tudou/r", {{"in_turn", "/tudou/a1.txt,/tudou/a2.txt"}});
         task.RenewUrl.set(t.Url("/tudou/r?id=1"));
       }},
      {"pptv", "PPTV", "pptv/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         // The rid carries a key=OLD query; the media itself is stored at pptv/v.flv, on the
         // loopback host given in server_host.
         t.Text("pptv/r.txt", QStringLiteral("<server_host>127.0.0.1:%1</server_host><rid>pptv/v.flv?key=OLD</rid>")
                                  .arg(t.service.port()));
         task.RenewUrl.set(B64(t.service.Url("/pptv/r.txt")));
       }},
      {"joy", "激动网", "joy/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         // The address is hostpath followed by url, which together give {base}/joy/v.flv.
         t.Text("joy/r.xml", "<hostpath>{base}/</hostpath><url>joy/v.flv</url>");
         task.RenewUrl.set(t.Url("/joy/r.xml"));
       }},
      {"letv", "乐视网", "letv/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         t.Text("letv/r.txt", "<u>{base}/letv/v.flv</u>");
         task.RenewUrl.set(B64(t.service.Url("/letv/r.txt")));
         t.Markers(task, "<u>", "</u>");
         // HitParam holds base64 of "BAD", and the case still expects a completed download.
         task.HitParam.set(B64("BAD"));
       }},
      {"yinyuetai", "音悦台", "yyt/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         t.Text("yyt/r.txt", R"({"url":"{base}/yyt/v.flv"})");
         task.LastUrl.set(t.service.Url("/yyt/gone.flv"));
         task.RenewUrl.set(B64(t.service.Url("/yyt/r.txt")));
       }},
      {"17173", "17173播客", "17173/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         // The list is split at "|", and SegmentNo 2 picks the second item, whose query uses &amp;
         // escapes.
         t.Text("17173/r.txt", "<list>{base}/17173/other.flv|{base}/17173/v.flv?x=1&amp;y=2</list>");
         task.RenewUrl.set(B64(t.service.Url("/17173/r.txt")));
         t.Markers(task, "<list>", "</list>");
         task.SplitMark.set(B64("|"));
         task.SegmentNo = 2;
       }},
      {"sina", "新浪网", "sina/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         t.Text("sina/r.xml", "<durl><order>1</order><url><![CDATA[{base}/sina/v.flv]]></url></durl>");
         task.RenewUrl.set(B64(t.service.Url("/sina/r.xml")));
         task.SegmentNo = 1;
       }},
      {"wasu", "华数TV", "wasu/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         t.Text("wasu/r.txt", "<v>{base}/wasu/v.flv</v>");
         task.RenewUrl.set(B64(t.service.Url("/wasu/r.txt")));
         t.Markers(task, "<v>", "</v>");
       }},
      {"xunlei", "迅雷看看", "xunlei/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         // No answer file is written for this case or the next; the media is reached only through
         // the info request together with the fixture's site keys.
         task.RenewUrl.set(t.Url("/xunlei/info?file=v.flv"));
       }},
      {"baofeng", "暴风影音", "baofeng/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         task.RenewUrl.set(t.Url("/baofeng/info?file=v.flv"));
         // 300000 equals the media length that FlvBytes(300000) produces.
         task.Suffix.set("300000");
       }},
      {"aikechen", "爱课程", "aikechen/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         // With ssl "true", the media requires the akc=1 cookie that only /ssl/ssl.shtml sets, so
         // the download succeeds only if the ssl pages are visited first.
         t.Text("akc/meta.xml",
                AikechenMeta("true"));
         t.service.SetRule("/ssl/host.shtml", {{"body", "ok"}});
         t.service.SetRule("/ssl/ssl.shtml", {{"body", "ok"}, {"set_cookie", "akc=1; Path=/"}});
         t.service.SetRule("/aikechen/v.flv", {{"require_cookie", "akc=1"}});
         task.RenewUrl.set(t.Url("/akc/meta.xml"));
         task.KeyParam.set(test_site_keys::kAikechenSign);
       }},
      {"hunan", "芒果TV", "hunan/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         t.Text("hunan/r.txt", "<v>{base}/hunan/v.flv</v>");
         task.LastUrl.set(t.service.Url("/hunan/gone.flv"));
         task.RenewUrl.set(t.Url("/hunan/r.txt"));
         t.Markers(task, "<v>", "</v>");
       }},
      {"bilibili", "哔哩哔哩", "bili/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         // The primary url is dead, so the file must come from the backup_url entry.
         t.Text("bili/r.xml", "<durl><url><![CDATA[{base}/bili/gone.flv]]></url><backup_url>"
                              "<url><![CDATA[{base}/bili/v.flv]]></url></backup_url></durl>");
         task.RenewUrl.set(t.Url("/bili/r.xml"));
         task.DocReferer.set(t.Url("/bili/page"));
         t.Markers(task, "<url><![CDATA[", "</url>");
       }},
      {"portal cookie", "portal.example", "portal/v.flv",
       [](ResolverRunTest& t, tasks::Rmusic& task) {
         // This source name equals settings.cookieSite. The media demands cookie pc=42, and
         // RenewUrl holds that cookie text base64-encoded instead of an address.
         t.service.SetRule("/portal/v.flv", {{"require_cookie", "pc=42"}});
         task.Addresses.set({t.Url("/portal/v.flv")});
         task.RenewUrl.set(B64("pc=42"));
       }},
  };
  // One 300000-byte file is reused, and each case writes it under its own media path.
  const QByteArray media = FlvBytes(300000);
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The service rules, the log and the previous target are cleared, so nothing left from an
    // earlier case can satisfy this case's checks.
    service.Reset();
    host.rows.clear();
    QFile::remove(TargetPath(".flv"));
    service.WriteFile(c.media, media);
    // /none/old.flv is never written, so the task's starting address always fails.
    tasks::Rmusic& task = NewTask(service.Url("/none/old.flv"));
    task.SourceName.set(QString::fromUtf8(c.sourceName));
    c.setUp(*this, task);

    RunWorker(task);

    EXPECT_EQ(task.Status.get(), tasks::status::kCompleted) << Log().toStdString();
    // Compares the whole file byte for byte, so a partial or concatenated download fails.
    EXPECT_TRUE(ReadAll(TargetPath(".flv")) == media);
  }
}

// A file server that turns the address away (-999) and an address list that runs out (the walk's
// renewal) both go back to the resolver, whose next answer fetches the file.
TEST_F(ResolverRunTest, RefusedAndSpentAddressesAreRenewedThroughTheResolver) {
  const QByteArray media = FlvBytes(300000);
  service.WriteFile("aikechen/v.flv", media);
  service.WriteFile("wasu/v.flv", media);
  Text("akc/meta.xml", AikechenMeta("false"));
  Text("wasu/a1.txt", "<v>{base}/wasu/gone.flv</v>");
  Text("wasu/a2.txt", "<v>{base}/wasu/v.flv</v>");
  // rule is installed at rulePath, which is the media path in one case and the resolver path in
  // the other.
  struct Case {
    const char* name;
    const char* sourceName;
    const char* renewalPath;
    std::map<std::string, std::string> rule;
    const char* rulePath;
  };
  const Case cases[] = {
      {"refused by the file server", "爱课程", "/akc/meta.xml",
       {{"in_turn", "/aikechen/none.flv,/aikechen/v.flv"}}, "/aikechen/v.flv"},
      {"list spent", "华数TV", "/wasu/r", {{"in_turn", "/wasu/a1.txt,/wasu/a2.txt"}}, "/wasu/r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.Reset();
    host.rows.clear();
    QFile::remove(TargetPath(".flv"));
    service.SetRule(c.rulePath, c.rule);
    tasks::Rmusic& task = NewTask(service.Url("/none/old.flv"));
    task.SourceName.set(QString::fromUtf8(c.sourceName));
    // The first case's site takes a plain address in RenewUrl, and the other takes a
    // base64-encoded one.
    task.RenewUrl.set(QByteArray(c.sourceName) == "爱课程" ? Url(c.renewalPath)
                                                          : B64(service.Url(c.renewalPath)));
    // Both cases get the same key and markers; each resolver uses whichever of them it reads.
    task.KeyParam.set(test_site_keys::kAikechenSign);
    Markers(task, "<v>", "</v>");

    RunWorker(task);

    EXPECT_EQ(task.Status.get(), tasks::status::kCompleted) << Log().toStdString();
    EXPECT_TRUE(ReadAll(TargetPath(".flv")) == media);
    // Two requests to the renewal path: the first resolution, whose answer fails, and one renewal
    // that fetches the file.
    EXPECT_EQ(Requests(c.renewalPath), 2);
  }
}

// A file server that refuses every address the resolver finds ends the entry after a bounded
// number of rounds, and the run ends failed instead of asking the site for ever.
TEST_F(ResolverRunTest, ResolverRoundsThatBringNothingEnd) {
  Text("akc/meta.xml", AikechenMeta("false"));
  // No media file is written, and every request for it answers 403, so no round of resolution can
  // ever succeed.
  service.SetRule("/aikechen/v.flv", {{"status", "403"}});
  tasks::Rmusic& task = NewTask(service.Url("/none/old.flv"));
  task.SourceName.set(QStringLiteral("爱课程"));
  task.RenewUrl.set(Url("/akc/meta.xml"));
  task.KeyParam.set(test_site_keys::kAikechenSign);

  RunWorker(task);

  EXPECT_EQ(task.Status.get(), tasks::status::kFailed);
  // The run must log this text, the message for giving up after repeated renewals, rather than
  // fail some other way.
  EXPECT_TRUE(Log().contains("多次重新获取地址后仍无法下载,切换下一个地址")) << Log().toStdString();
  // 200 is only a ceiling showing the resolver rounds stop; the exact count is left open.
  EXPECT_LT(Requests("/akc/meta.xml"), 200);
}

}  // namespace
}  // namespace engine_test
