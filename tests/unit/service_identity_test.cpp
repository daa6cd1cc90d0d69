/*
 * Checks how IdentifyAlbum finds the album number, format and download folder, and how
 * ReadSiteSettings reads tagged lines. The number comes from a "dud<digits>.exe" program name or
 * from a scheme-style first argument, and the format comes from the second argument. The download
 * folder is the parent of the program's folder, unless that parent is the home folder or lies
 * above it. A name that yields no number shows one dialog and gives no identity.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "platform/dialog_service.h"
#include "service/album_identity.h"
#include "service/site_settings.h"

using namespace service;

TEST(IdentifyAlbumTest, FromTheProgramNameOrTheArguments) {
  struct Case {
    QString program;
    QStringList arguments;
    QString id, format;
    std::optional<QString> downloadFolder;
  };
  // A copy suffix such as "(2)", "[2]" or "[1](2)" after the number is ignored. "/opt/tesra" has
  // "/" as its parent, which is above home, so it gets no folder. A format of only spaces is kept
  // as given.
  const Case cases[] = {
      {"/dl/album/dud00123.exe", {}, "123", "", "/dl/"},
      {"/dl/album/dud00123(2).exe", {}, "123", "", "/dl/"},
      {"/dl/album/dud00123[2].exe", {}, "123", "", "/dl/"},
      {"/dl/album/dud00123[1](2).exe", {}, "123", "", "/dl/"},
      // Above the home folder, or the home folder itself, is no download folder.
      {"/dud00123.exe", {}, "123", "", std::nullopt},
      {QDir::homePath() + "/下载/dud00123.exe", {}, "123", "", std::nullopt},
      {QDir::homePath() + "/视频/album/dud00123.exe", {}, "123", "", QDir::homePath() + "/视频/"},
      {"/opt/tesra", {"myqorvi://dud00123/"}, "123", "", std::nullopt},
      {"/usr/lib/tesra/tesra", {"myqorvi://dud00123/", "super"}, "123", "super", "/usr/lib/"},
      {"/opt/tesra", {"myqorvi://dud00456(1)/", "  "}, "456", "  ", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto identity = IdentifyAlbum(c.program, c.arguments, "contact");
    ASSERT_TRUE(identity) << c.program;
    EXPECT_EQ(identity->AlbumId, c.id) << c.program;
    EXPECT_EQ(identity->AlbumFormat, c.format) << c.program;
    EXPECT_EQ(identity->downloadFolder, c.downloadFolder) << c.program;
  }
}

// An upper-case name, a program with no argument, an empty number and a non-digit argument are
// each refused. Each refusal asks one dialog, so there are four in all, and the contact text
// passed in ends the message.
TEST(IdentifyAlbumTest, ANameThatIsNoNumberEndsWithTheFileNameMessage) {
  platform::ScriptedDialogs dialogs;
  platform::SetDialogs(&dialogs);
  for (const char* program : {"/dl/DUD00123.EXE", "/opt/tesra", "/dl/dud00.exe"})
    EXPECT_FALSE(IdentifyAlbum(program, {}, "请联系我们")) << program;
  EXPECT_FALSE(IdentifyAlbum("/opt/tesra", {"myqorvi://dudXX/"}, "请联系我们"));
  platform::SetDialogs(nullptr);
  ASSERT_EQ(dialogs.Asked().size(), 4);
  const platform::DialogRequest asked = dialogs.Asked().first();
  EXPECT_EQ(asked.text,
            "文件名被非法修改\r\r\r因为Vemlor临时下载器需要靠文件名定位,不能修改文件名.请下载后直接运行\r"
            "请联系我们");
  EXPECT_EQ(asked.title, "初始化失败");
  EXPECT_EQ(asked.icon, platform::DialogIcon::None);
}

// Lines split at LF, CR or CRLF, and each tag is looked for on every line. So "<M>m<MM>mm" gives M
// the rest of its line and MM the text after <MM>. Values are trimmed, and a tag that is never
// found leaves its field empty.
TEST(SiteSettingsTest, EveryLineIsTestedAgainstEveryTag) {
  const SiteSettings read =
      ReadSiteSettings("  <S>http://r/  \n<Z>3\r<E>@@.flv@@\r\n<M>m<MM>mm\n<DK>dk\nplain line");
  EXPECT_EQ(read.S, "http://r/");
  EXPECT_EQ(read.Z, "3");
  EXPECT_EQ(read.E, "@@.flv@@");
  EXPECT_EQ(read.M, "m<MM>mm");
  EXPECT_EQ(read.MM, "mm");
  EXPECT_EQ(read.DK, "dk");
  EXPECT_TRUE(read.L.isEmpty());
}
