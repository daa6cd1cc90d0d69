// Fetching the album and the site settings from the maker's service on loopback.
#include <gtest/gtest.h>

#include "maker_service_fixture.h"
#include "platform/clock.h"
#include "platform/dialog_service.h"
#include "scoped_locale.h"
#include "support/scripted_environment.h"
#include "service/album_fetch.h"

namespace {

using integration::MakerService;
using platform::DialogIcon;

class AlbumFetchTest : public ::testing::Test {
 protected:
  // Builds the request from the service's base address, its salt, album id 123, the format and the
  // contact text that error dialogs end with.
  service::AlbumRequest Request(const QString& format = {}) const {
    return {service.Url(""), QString::fromLatin1(service.salt()), "123", format, "联系我们"};
  }

  // FetchAlbum reports progress through two callbacks, collected into statusLines and detailLines
  // for the tests to compare.
  std::optional<QString> Fetch(const QString& format = {}) {
    return service::FetchAlbum(Request(format),
                               {[this](const QString& t) { statusLines << t; },
                                [this](const QString& t) { detailLines << t; }});
  }

  // Drops each target's query string, so tests compare paths only.
  QList<QByteArray> Paths() const {
    QList<QByteArray> paths;
    for (const auto& request : service.Requests()) paths << request.target.split('?').first();
    return paths;
  }

  integration::ScopedLocale locale{"zh_CN.UTF-8"};
  MakerService service;
  // The manual clock records waits instead of sleeping, so two 2-second retries show up as NowMs
  // 4000.
  testing_support::ScriptedEnvironment scripted;
  platform::ScriptedDialogs& dialogs = scripted.dialogs;
  platform::ManualClock& clock = scripted.clock;
  QStringList statusLines, detailLines;
};

TEST_F(AlbumFetchTest, TheCachedPageComesFirst) {
  // When the cached page answers with <R>, no other page is requested and no status line is
  // reported.
  service.SetRule("/diy/dud00123.htm", {{"body", "<R>One Piece\n<$>\n<&>"}});
  EXPECT_EQ(Fetch(), "<R>One Piece\n<$>\n<&>");
  EXPECT_EQ(Paths(), QList<QByteArray>{"/diy/dud00123.htm"});
  EXPECT_TRUE(statusLines.isEmpty());
}

// A body without <R> counts as a failure: it is fetched three times with a status line per failure
// and a 2-second wait between attempts, then returned as is, and diy.php is never asked.
TEST_F(AlbumFetchTest, ACachedErrorPageSkipsTheAlbumPageAndIsRetried) {
  service.SetRule("/diy/dud00123.htm", {{"body", "<html>gone</html>"}});
  service.SetRule("/diy.php", {{"body", "<R>never asked"}});
  EXPECT_EQ(Fetch(), "<html>gone</html>");  // start-up then finds no "<R>" in it
  EXPECT_EQ(Paths(), QList<QByteArray>(3, "/diy/dud00123.htm"));
  EXPECT_EQ(statusLines, QStringList(3, "获取数据失败，等待2秒后重试......"));
  EXPECT_EQ(clock.NowMs(), 4000);  // two waits between three attempts
}

TEST_F(AlbumFetchTest, TheAlbumPageStandsInForAFailedCachedPage) {
  // A 404 on the cached page leads straight to diy.php, with the album id passed as its query.
  service.SetRule("/diy/dud00123.htm", {{"status", "404"}});
  service.SetRule("/diy.php", {{"body", "<R>from the album page"}});
  EXPECT_EQ(Fetch(), "<R>from the album page");
  EXPECT_EQ(Paths(), (QList<QByteArray>{"/diy/dud00123.htm", "/diy.php"}));
  EXPECT_EQ(service.Requests()[1].target, "/diy.php?id=123");
}

// A page that never sends a byte fails after the silence limit, and the fetch goes on.
TEST_F(AlbumFetchTest, ASilentCachedPageFailsAndTheAlbumPageStandsIn) {
  service.SetRule("/diy/dud00123.htm", {{"body", "<R>never sent"}, {"stall_after", "0"}});
  service.SetRule("/diy.php", {{"body", "<R>from the album page"}});
  EXPECT_EQ(Fetch(), "<R>from the album page");
  EXPECT_EQ(Paths(), (QList<QByteArray>{"/diy/dud00123.htm", "/diy.php"}));
}

// The fresh parse comes last: sendurl.php gives the page address, then the parse page returns the
// answer, after one detail line.
TEST_F(AlbumFetchTest, WhenBothFailTheAlbumIsParsedAfresh) {
  service.SetRule("/diy/dud00123.htm", {{"status", "404"}});
  service.SetRule("/diy.php", {{"status", "500"}});
  service.SetRule("/sendurl.php", {{"body", "http://127.0.0.1/show/a b"}});
  service.SetRule("/interface/parsem-qorvi.php", {{"body", "<R>fresh"}});
  EXPECT_EQ(Fetch(), "<R>fresh");
  EXPECT_EQ(detailLines, QStringList{"缓存已经失效，Vemlor正在重新解析URL......"});
  const QList<QByteArray> paths = Paths();
  ASSERT_EQ(paths.size(), 8);
  EXPECT_EQ(paths[6], "/sendurl.php");
  EXPECT_EQ(paths[7], "/interface/parsem-qorvi.php");
}

// With a format set, the cached and album pages are skipped and the format goes into the parse
// page's query.
TEST_F(AlbumFetchTest, AFormatGoesStraightToTheFreshParse) {
  service.SetRule("/sendurl.php", {{"body", "http://127.0.0.1/show/7"}});
  service.SetRule("/interface/parsem-qorvi.php", {{"body", "<R>super"}});
  EXPECT_EQ(Fetch("super"), "<R>super");
  EXPECT_EQ(Paths(), (QList<QByteArray>{"/sendurl.php", "/interface/parsem-qorvi.php"}));
  EXPECT_TRUE(service.Requests()[1].target.contains("&format=super&fsn="));
}

// A sendurl answer without an address, or a failing status from the parse page, yields an empty
// string rather than no value, and no dialog is asked.
TEST_F(AlbumFetchTest, NoPageAddressOrAFailedParseGivesAnEmptyAnswer) {
  service.SetRule("/sendurl.php", {{"body", "no address here"}});
  EXPECT_EQ(Fetch("high"), "");
  service.SetRule("/sendurl.php", {{"body", "http://127.0.0.1/show/7"}});
  service.SetRule("/interface/parsem-qorvi.php", {{"status", "503"}, {"body", "<R>busy"}});
  EXPECT_EQ(Fetch("high"), "");
  EXPECT_TRUE(dialogs.Asked().isEmpty());
}

TEST_F(AlbumFetchTest, ErrorAnswersEndTheProgramWithTheirMessage) {
  struct Case {
    const char* answer;
    const char* textStart;
    DialogIcon icon;
  };
  // Each error prefix ends the fetch with no value and a dialog whose text begins with its own
  // message and ends with the contact text from Request; code 1 shows no icon.
  const Case cases[] = {
      {"error(code=0", "解析失败,访问超时\r\r", DialogIcon::Error},
      {"error(code=1", "解析失败,网页源码截取错误\r\r\r", DialogIcon::None},
      {"error(code=2", "解析失败,专辑中某视频解析超时\r\r", DialogIcon::Error},
      {"error(code=3", "解析失败,视频未审核或被删除\r\r建议您重新用qorvi制作", DialogIcon::Error},
  };
  service.SetRule("/sendurl.php", {{"body", "http://127.0.0.1/show/7"}});
  for (const Case& c : cases) {
    service.SetRule("/interface/parsem-qorvi.php", {{"body", c.answer}});
    EXPECT_FALSE(Fetch("high").has_value()) << c.answer;
    const platform::DialogRequest asked = dialogs.Asked().last();
    EXPECT_EQ(asked.title, "即时解析失败");
    EXPECT_TRUE(asked.text.startsWith(QString::fromUtf8(c.textStart))) << c.answer;
    EXPECT_TRUE(asked.text.endsWith("给您带来的不便我们深感抱歉\r联系我们"));
    EXPECT_EQ(asked.icon, c.icon);
  }
  // A near miss is no error answer: it stays the answer.
  service.SetRule("/interface/parsem-qorvi.php", {{"body", "error(code=1)"}});
  // The body error(code=1) with a closing parenthesis is not taken as an error answer: it comes
  // back unchanged and the dialog count stays at 4.
  EXPECT_EQ(Fetch("high"), "error(code=1)");
  EXPECT_EQ(dialogs.Asked().size(), 4);
}

TEST_F(AlbumFetchTest, SiteSettingsAndTheirDefaults) {
  // Values are read per tag up to the line end: the text after <L> keeps the embedded <F> part,
  // and <F> is also found inside that line.
  service.SetRule("/getset.php", {{"body", "<S>http://127.0.0.1/ref\r\n<L>1<F>@@.hlv@@\r\n<P>@@.m4v@@"}});
  const service::SiteSettings read = service::FetchSiteSettings(service.Url(""), "优酷网");
  EXPECT_EQ(read.S, "http://127.0.0.1/ref");
  EXPECT_EQ(read.L, "1<F>@@.hlv@@");
  EXPECT_EQ(read.F, "@@.hlv@@");
  EXPECT_EQ(read.P, "@@.m4v@@");
  EXPECT_TRUE(read.Z.isEmpty());
  // The site name is sent UTF-8 and percent-escaped in the url parameter.
  EXPECT_EQ(service.Requests()[0].target, "/getset.php?url=%E4%BC%98%E9%85%B7%E7%BD%91");

  // A failing status discards the body and falls back to the default values.
  service.SetRule("/getset.php", {{"status", "404"}, {"body", "<S>not this"}});
  const service::SiteSettings defaults = service::FetchSiteSettings(service.Url(""), "优酷网");
  EXPECT_TRUE(defaults.S.isEmpty());
  EXPECT_EQ(defaults.Z, "5");
  EXPECT_EQ(defaults.E, "@@.flv@@.mp4@@.f4v@@.m4v@@.flx@@.hlv@@.rm@@.rmvb@@.3gp@@.wmv@@.fmv@@.flvx@@");
  EXPECT_TRUE(service::ExtensionListed(defaults.E, ".mp4"));
  EXPECT_FALSE(service::ExtensionListed(defaults.E, ".mkv"));
  // ExtensionListed only matches after the first character, so a list that begins with the
  // extension itself does not match it.
  EXPECT_FALSE(service::ExtensionListed(".flv@@", ".flv"));  // only after the first character
}

}  // namespace
