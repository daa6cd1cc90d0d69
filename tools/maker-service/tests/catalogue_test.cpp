// The maker's album catalogue: what the program's requests get, and what a test can make them get.
#include <gtest/gtest.h>

#include <QBuffer>

#include "maker_service_fixture.h"
#include "platform/http/http_client.h"
#include "platform/locale_codepage.h"
#include "platform/md5.h"
#include "scoped_locale.h"
#include "service/album_fetch.h"
#include "service/answer_parser.h"
#include "service/fetch.h"
#include "service/site_settings.h"

namespace {

using integration::MakerService;
using integration::MakerServiceOptions;

// Encodes text in code page 936, the encoding every catalogue answer is expected in.
QByteArray Gbk(const QString& text) { return platform::ToCodePage(text, 936); }

// The signature the client sends, over a page address already escaped by hand.
std::string Fsn(const QByteArray& salt, const QByteArray& escapedPage, const QByteArray& format) {
  // Digests the salt, the page exactly as given, and "&format=" followed by the format, which may
  // be empty. For example, format "super" signs salt + page + "&format=super".
  return platform::Md5Hex(salt + escapedPage + "&format=" + format).toStdString();
}

QString FetchedText(const QString& address) {
  QString text;
  // A failed fetch becomes "(failed)", so comparisons show the failure instead of an empty text.
  return service::FetchText(address, &text) ? text : QString("(failed)");
}

// The segment address holds "{base}", which the service fills with its own address.
const QString kAnswer = QStringLiteral("<R>测试专辑\n<$>\n<N>片段\n<U>{base}/a.flv\n<&>\n");

class CatalogueTest : public ::testing::Test {
 protected:
  // Writes album 123's plain answer, its "super" format answer and its page address, plus the site
  // settings of one source name.
  CatalogueTest() {
    service.WriteCatalogueFile("123.answer", kAnswer);
    service.WriteCatalogueFile("123.super.answer", "<R>super");
    service.WriteCatalogueFile("123.page", "{base}/show/123.htm\n");
    service.WriteCatalogueFile(QStringLiteral("sites/优酷网.txt"), "<S>{base}/\n<L>1\n");
  }
  QString WithBase(QString text) const { return text.replace("{base}", service.Url("")); }

  // Declared before service, so the locale is set before the service is built and outlives it.
  integration::ScopedLocale locale{"zh_CN.UTF-8"};
  MakerService service;
};

struct TargetCase {
  const char* name;
  const char* target;
  int status;
  QString text;  // the catalogue text expected, before "{base}" and code page 936
};

class CatalogueTargetTest : public CatalogueTest,
                            public ::testing::WithParamInterface<TargetCase> {};

// Only a 200 has its body checked, as the 936 bytes of the expected text with "{base}" filled in.
TEST_P(CatalogueTargetTest, AnswersInCodePage936WithItsOwnAddress) {
  const integration::RawAnswer answer = service.Get(GetParam().target);

  EXPECT_EQ(answer.status, GetParam().status);
  if (GetParam().status == 200) {
    EXPECT_EQ(answer.body, Gbk(WithBase(GetParam().text)));
  }
}

// CachedPage and AlbumPage both serve 123.answer, and PageAddress serves 123.page. Unknown ids, a
// missing id, an id escaping to "../123" and a name with no sites file all get 404.
INSTANTIATE_TEST_SUITE_P(
    Targets, CatalogueTargetTest,
    ::testing::Values(
        TargetCase{"CachedPage", "/diy/dud00123.htm", 200, kAnswer},
        TargetCase{"AlbumPage", "/diy.php?id=123", 200, kAnswer},
        TargetCase{"PageAddress", "/sendurl.php?id=123", 200,
                   QStringLiteral("{base}/show/123.htm\n")},
        // The client's normalisation sends the name in UTF-8; one escaped in 936 is found too.
        TargetCase{"SiteNameInUtf8", "/getset.php?url=%E4%BC%98%E9%85%B7%E7%BD%91", 200,
                   QStringLiteral("<S>{base}/\n<L>1\n")},
        TargetCase{"SiteNameIn936", "/getset.php?url=%D3%C5%BF%E1%CD%F8", 200,
                   QStringLiteral("<S>{base}/\n<L>1\n")},
        TargetCase{"UnknownCachedPage", "/diy/dud00124.htm", 404, {}},
        TargetCase{"UnknownAlbumPage", "/diy.php?id=124", 404, {}},
        TargetCase{"NoId", "/diy.php", 404, {}},
        TargetCase{"IdLeadingOut", "/sendurl.php?id=..%2F123", 404, {}},
        TargetCase{"UnknownSite", "/getset.php?url=%E5%9C%9F%E8%B1%86", 404, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SignatureCase {
  const char* name;
  std::string url;  // as sent
  std::string fsn;  // empty: no fsn key
  const char* format;
  int status;
};

class FreshParseSignatureTest : public CatalogueTest,
                                public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(FreshParseSignatureTest, OnlyTheSaltedDigestOfTheEscapedPageIsAccepted) {
  // The url and format enter the target as given, so each case controls the exact escaping the
  // service sees. fsn is left out entirely when empty.
  std::string target =
      "/interface/parsem-qorvi.php?id=123&url=" + GetParam().url + "&format=" + GetParam().format;
  if (!GetParam().fsn.empty()) target += "&fsn=" + GetParam().fsn;

  const integration::RawAnswer answer = service.Get(target);

  EXPECT_EQ(answer.status, GetParam().status);
  // A refusal must also carry its own body, not just the status.
  if (answer.status == 403) {
    EXPECT_EQ(answer.body, "bad signature");
  }
}

// The page address escaped by hand, with ":", "/", "=" and "&" all percent-encoded. kRightFsn
// signs it with an empty format.
const QByteArray kEscapedPage = "http%3A%2F%2F127.0.0.1%2Fshow%2Fa%3D1%26b%3D2.htm";
const QByteArray kSalt = integration::kTestSalt;
const std::string kRightFsn = Fsn(kSalt, kEscapedPage, "");

// A signed target for any album id with an empty format, reused by the tests below.
std::string FreshParseTarget(const char* id, const std::string& fsn) {
  return std::string("/interface/parsem-qorvi.php?id=") + id +
         "&url=" + kEscapedPage.toStdString() + "&format=&fsn=" + fsn;
}

// Accepted: the escaped page as signed, the same page arriving unescaped, and a format covered by
// the signature. Refused with 403: a signature over the unescaped page, a format left out of the
// signature, another salt, an upper-case digest and no fsn at all.
INSTANTIATE_TEST_SUITE_P(
    Signatures, FreshParseSignatureTest,
    ::testing::Values(
        SignatureCase{"EscapedAsSigned", kEscapedPage.toStdString(), kRightFsn, "", 200},
        // What the client's address normalisation makes of the escaped page on the wire.
        SignatureCase{"NormalisedOnTheWay", "http://127.0.0.1/show/a=1&b=2.htm", kRightFsn, "",
                      200},
        SignatureCase{"WithFormat", kEscapedPage.toStdString(), Fsn(kSalt, kEscapedPage, "super"),
                      "super", 200},
        SignatureCase{"SignedWithoutEscaping", "http://127.0.0.1/show/a=1&b=2.htm",
                      Fsn(kSalt, "http://127.0.0.1/show/a=1&b=2.htm", ""), "", 403},
        SignatureCase{"FormatLeftOutOfTheSignature", kEscapedPage.toStdString(), kRightFsn, "super",
                      403},
        SignatureCase{"OtherSalt", kEscapedPage.toStdString(),
                      Fsn(QByteArray(32, 'a'), kEscapedPage, ""), "", 403},
        SignatureCase{"UpperCaseDigest", kEscapedPage.toStdString(),
                      QByteArray::fromStdString(kRightFsn).toUpper().toStdString(), "", 403},
        SignatureCase{"NoSignature", kEscapedPage.toStdString(), "", "", 403}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueTest, TheProgramsOwnFreshParseRequestIsAcceptedAndPicksTheFormatsAnswer) {
  // Built from the service address, its salt and album 123, so the program's own signed addresses
  // must pass the check above.
  const service::AlbumRequest request{
      service.Url(""), QString::fromLatin1(service.salt()), "123", {}, {}};
  // Chinese, "&" and "=" in the page address survive the client's normalisation.
  const QString page = QStringLiteral("http://127.0.0.1/视频/a=1&b=2.htm");

  // No "high" answer file exists, so that format falls back to the plain answer, while "super"
  // gets 123.super.answer.
  EXPECT_EQ(FetchedText(service::ParseRequestAddress(request, page, "")), WithBase(kAnswer));
  EXPECT_EQ(FetchedText(service::ParseRequestAddress(request, page, "super")), "<R>super");
  EXPECT_EQ(FetchedText(service::ParseRequestAddress(request, page, "high")), WithBase(kAnswer));
}

TEST_F(CatalogueTest, SignedRequestForAnUnknownAlbumIsNotFound) {
  // A valid signature does not make an unknown album exist.
  EXPECT_EQ(service.Get(FreshParseTarget("124", kRightFsn)).status, 404);
}

struct RuleCase {
  const char* name;
  const char* path;
  std::map<std::string, std::string> rule;
  std::string target;
  int status;
  const char* body;  // expected exactly; null: not checked
};

class CatalogueRuleTest : public CatalogueTest, public ::testing::WithParamInterface<RuleCase> {};

// Each case sets one rule on one path and sends one request. A null body leaves the text
// unchecked.
TEST_P(CatalogueRuleTest, RulesReplaceTheCatalogueAnswer) {
  service.SetRule(GetParam().path, GetParam().rule);

  const integration::RawAnswer answer = service.Get(GetParam().target);

  EXPECT_EQ(answer.status, GetParam().status);
  if (GetParam().body) {
    EXPECT_EQ(answer.body, GetParam().body);
  }
}

// A body rule replaces the answer with status 200, even for album 999, which has no files. A
// status rule alone gives its status: 404 for the cached page and 500 for the album page.
INSTANTIATE_TEST_SUITE_P(Rules, CatalogueRuleTest,
                         ::testing::Values(RuleCase{"ErrorAnswer",
                                                    "/interface/parsem-qorvi.php",
                                                    {{"body", "error(code=3"}},
                                                    FreshParseTarget("123", kRightFsn),
                                                    200,
                                                    "error(code=3"},
                                           RuleCase{"ErrorAnswerForAnUnknownAlbum",
                                                    "/interface/parsem-qorvi.php",
                                                    {{"body", "error(code=0"}},
                                                    FreshParseTarget("999", kRightFsn),
                                                    200,
                                                    "error(code=0"},
                                           // A rule shapes the answer to a signed request only.
                                           RuleCase{"ErrorAnswerStillChecksTheSignature",
                                                    "/interface/parsem-qorvi.php",
                                                    {{"body", "error(code=3"}},
                                                    FreshParseTarget("123", kRightFsn + "0"),
                                                    403,
                                                    "bad signature"},
                                           RuleCase{"CachedPageGone",
                                                    "/diy/dud00123.htm",
                                                    {{"status", "404"}},
                                                    "/diy/dud00123.htm",
                                                    404,
                                                    {}},
                                           RuleCase{"AlbumPageFails",
                                                    "/diy.php",
                                                    {{"status", "500"}},
                                                    "/diy.php?id=123",
                                                    500,
                                                    nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueTest, AnErrorPageLacksTheAlbumAnswer) {
  // The html rule sends an HTML page in place of the album answer, so no "<R>" line reaches the
  // reader.
  service.SetRule("/diy/dud00123.htm", {{"html", "1"}});

  const QString text = FetchedText(service.Url("/diy/dud00123.htm"));

  EXPECT_TRUE(text.contains("<html>"));
  EXPECT_FALSE(text.contains("<R>"));
}

TEST_F(CatalogueTest, GzipAndDropApplyToCatalogueAnswers) {
  service.SetRule("/diy.php", {{"gzip", "1"}});
  service.SetRule("/getset.php", {{"drop_after", "3"}});

  // The gzip rule shows in the Content-Encoding, yet FetchText still yields the plain answer.
  // drop_after makes the site settings fetch fail.
  EXPECT_EQ(service.Get("/diy.php?id=123").contentEncoding, "gzip");
  EXPECT_EQ(FetchedText(service.Url("/diy.php?id=123")), WithBase(kAnswer));
  QString text;
  EXPECT_FALSE(service::FetchText(service.Url(QStringLiteral("/getset.php?url=优酷网")), &text));
}

TEST_F(CatalogueTest, RequestLogKeepsCatalogueRequestsAsSent) {
  // The address is given unescaped, yet the log must hold the target with the name escaped in
  // UTF-8.
  FetchedText(service.Url(QStringLiteral("/getset.php?url=优酷网")));

  const QList<integration::RecordedRequest> requests = service.Requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].target, "/getset.php?url=%E4%BC%98%E9%85%B7%E7%BD%91");
}

// The demo's albums, read the way the program reads them, and every segment they name.
class DemoCatalogueTest : public ::testing::Test {
 protected:
  // The task table and album values that ParseAnswer fills for one album.
  struct Album {
    tasks::TaskTable table;
    tasks::AlbumValues values;
  };

  std::unique_ptr<Album> Parse(const QString& id) const {
    auto album = std::make_unique<Album>();
    // The fetch callback ignores its second argument and fetches any further document ParseAnswer
    // names, e.g. a super album's segment document.
    service::ParseAnswer(
        FetchedText(service.Url("/diy/dud00" + id + ".htm")), album->table, album->values,
        [](const QString& address, const QString&) { return FetchedText(address); });
    return album;
  }

  // The first bytes of a segment, when it is served whole.
  QByteArray SegmentHead(const QString& address) const {
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    platform::HttpRequest request;
    request.url = address.toLatin1();
    platform::HttpClient client;
    const platform::HttpResult result = client.Perform(request, &body);
    // A 206 or any other status gives an empty head, so the checks below also prove each segment
    // is served whole.
    return result.status == 200 ? body.data().left(8) : QByteArray();
  }

  integration::ScopedLocale locale{"zh_CN.UTF-8"};
  // The demo option has the service supply its own albums, so this fixture writes no files.
  MakerService service{MakerServiceOptions{.demo = true}};
};

TEST_F(DemoCatalogueTest, AlbumOfTwoSourcesNamesPlayableSegments) {
  // Album 123 has two sources of three segments each. Titles end -0001 to -0003, and SegmentNo
  // runs 1 to 3 within each source.
  const auto album = Parse("123");

  EXPECT_EQ(album->values.AlbumName, QStringLiteral("演示专辑"));
  ASSERT_EQ(album->table.Count(), 6);
  for (qint32 i = 0; i < 6; ++i) {
    const tasks::Rmusic& task = album->table[i];
    const bool first = i < 3;
    SCOPED_TRACE(task.Title.get().toStdString());
    EXPECT_EQ(task.SourceName.get(), first ? QStringLiteral("优酷网") : QStringLiteral("哔哩哔哩"));
    EXPECT_TRUE(task.Title.get().endsWith(QString("-000%1").arg(i % 3 + 1)));
    EXPECT_EQ(task.SegmentNo, i % 3 + 1);
    const QByteArray head = SegmentHead(task.LastUrl.get());
    // The first source's segments start with the FLV signature; the others hold "ftyp" at bytes 4
    // to 7, the MP4 file-type box.
    if (first)
      EXPECT_TRUE(head.startsWith("FLV"));
    else
      EXPECT_EQ(head.mid(4, 4), "ftyp");
  }
}

TEST_F(DemoCatalogueTest, SuperAlbumSplitsByItsSegmentDocument) {
  // Album 124 is split by its segment document into three segments, all MP4.
  const auto album = Parse("124");

  ASSERT_EQ(album->table.Count(), 3);
  for (qint32 i = 0; i < 3; ++i) {
    const tasks::Rmusic& task = album->table[i];
    EXPECT_EQ(task.Title.get(), QStringLiteral("超清片段-000%1").arg(i + 1));
    EXPECT_EQ(task.SegmentNo, i + 1);
    EXPECT_EQ(SegmentHead(task.LastUrl.get()).mid(4, 4), "ftyp");
  }
}

TEST_F(DemoCatalogueTest, EverySourceHasSiteSettings) {
  // Each demo source's settings point S at the service's /show/ address and list the .flv
  // extension.
  for (const QString& source : {QStringLiteral("优酷网"), QStringLiteral("哔哩哔哩")}) {
    QString text;
    ASSERT_TRUE(service::FetchText(service.Url("/getset.php?url=" + source), &text));
    const service::SiteSettings settings = service::ReadSiteSettings(text);
    EXPECT_EQ(settings.S, service.Url("/show/"));
    EXPECT_TRUE(service::ExtensionListed(settings.E, ".flv"));
  }
}

}  // namespace
