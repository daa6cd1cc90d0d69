#include <gtest/gtest.h>

#include "shell/album_naming.h"

using namespace app;

TEST(AlbumNameTest, ForbiddenCharactersBecomeUnderscores) {
  qputenv("LANG", "zh_CN.UTF-8");
  const std::pair<const char*, const char*> cases[] = {
      {"  a\\b/c*d?e|f:g\"h<i>j;k#l  ", "a_b_c_d_e_f_g_h_i_j_k_l"},
      {"名侦探柯南 第1季", "名侦探柯南 第1季"},
      {"ok😀", "ok_"},  // lost in the code page: "?" and then "_"
      {"..a..", "..a.."},
      // A name that would be empty or only dots would point at or above the download folder.
      {"", "_"},
      {"   ", "_"},
      {".", "_"},
      {"..", "__"},
      {" ... ", "___"},
  };
  for (const auto& [title, name] : cases) EXPECT_EQ(SanitiseAlbumName(title), name) << title;
}

TEST(AlbumNameTest, TitlesByLocale) {
  qputenv("LANG", "zh_CN.UTF-8");
  const Titles chinese = TitlesFor("海贼王", 2052);
  EXPECT_EQ(chinese.caption, "海贼王 - Vemlor Tesra v0.4.8.10 正式版");
  EXPECT_EQ(chinese.trayTip, chinese.caption);
  EXPECT_EQ(chinese.applicationTitle, "海贼王 - Vemlor v0.4.8.10 正式版");
  for (int locale : {1033, 1041, 1042, 2057, 3081, 4105, 5129}) {
    const Titles english = TitlesFor("海贼王", locale);
    EXPECT_EQ(english.caption, "Vemlor tesra v0.4.8.10 release") << locale;
    EXPECT_EQ(english.applicationTitle, english.caption) << locale;
  }
  qputenv("LANG", "zh_TW.UTF-8");
  const Titles traditional = TitlesFor("電影", 1028);
  EXPECT_EQ(traditional.caption, "電影 - Vemlor Tesra v0.4.8.10 正式版");
  EXPECT_EQ(traditional.applicationTitle, traditional.caption);
}

TEST(AlbumFolderTest, EncodedSubfolderOnEveryLocaleButSimplifiedChinese) {
  qputenv("LANG", "zh_CN.UTF-8");
  EXPECT_EQ(AlbumFolderFor("/d/", "名侦探柯南", 2052), "/d/名侦探柯南/");
  // Base64 of the GBK bytes, "/" turned into "_".
  EXPECT_EQ(AlbumFolderFor("/d/", "名侦探柯南", 1033), "/d/w_vV7My9v8LEzw==/");
  EXPECT_EQ(AlbumFolderFor("/d/", "海贼王", 0), "/d/uqPU9M31/");
  // Past 76 characters a "_" stands where the line would break.
  EXPECT_EQ(AlbumFolderFor("/d/", QString("名侦探柯南").repeated(6), 1033),
            "/d/w_vV7My9v8LEz8P71ezMvb_CxM_D+9XszL2_wsTPw_vV7My9v8LEz8P71ezMvb_CxM_D+9XszL2__wsTP/");
}
