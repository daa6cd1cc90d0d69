/*
 * Checks the mapping of locale names to Windows locale ids and code pages, conversions through
 * code pages 936 (GBK) and 950 (Big5), one-line Base64 and lower-case MD5 hex. The user locale is
 * taken from LC_ALL, then LC_MESSAGES, then LANG. The system code page is 950 for the Traditional
 * Chinese ids and 936 for every other id shown. Several tests set LANG, and the conversions depend
 * on it.
 */
#include <gtest/gtest.h>

#include "platform/base64_line.h"
#include "platform/locale_codepage.h"
#include "platform/md5.h"

using namespace platform;

// Codeset and @modifier suffixes are ignored. C, POSIX and C.UTF-8 count as US English, and
// unlisted languages map to kLocaleOther.
TEST(LocaleTest, LocaleNamesMapToIds) {
  const std::pair<const char*, int> cases[] = {
      {"zh_CN.UTF-8", 2052}, {"zh_TW.UTF-8", 1028}, {"zh_HK", 3076},    {"zh_SG.GBK", 4100},
      {"zh_MO", 5124},       {"en_US.UTF-8", 1033}, {"ja_JP", 1041},    {"ko_KR", 1042},
      {"en_GB", 2057},       {"en_AU", 3081},       {"en_CA", 4105},    {"en_NZ", 5129},
      {"C", 1033},           {"POSIX", 1033},       {"C.UTF-8", 1033},  {"de_DE.UTF-8", kLocaleOther},
      {"zh_CN@euro", 2052}};
  for (const auto& [name, id] : cases) EXPECT_EQ(LocaleIdFromName(name), id) << name;
}

TEST(LocaleTest, LcAllWinsOverLcMessagesOverLang) {
  qputenv("LANG", "en_US.UTF-8");
  qputenv("LC_MESSAGES", "zh_TW.UTF-8");
  qputenv("LC_ALL", "zh_CN.UTF-8");
  EXPECT_EQ(UserLocaleId(), 2052);
  qunsetenv("LC_ALL");
  EXPECT_EQ(UserLocaleId(), 1028);
  EXPECT_EQ(SystemCodePage(), 950);
  qunsetenv("LC_MESSAGES");
  // Only LANG (en_US) is left, giving 1033; with nothing set the result is 1033 as well.
  EXPECT_EQ(UserLocaleId(), 1033);
  EXPECT_EQ(SystemCodePage(), 936);
  qunsetenv("LANG");
  EXPECT_EQ(UserLocaleId(), 1033);
}

TEST(CodePageTest, SystemCodePageByLocale) {
  for (int id : {1028, 3076, 5124}) EXPECT_EQ(SystemCodePage(id), 950) << id;
  for (int id : {2052, 4100, 1033, 1041, kLocaleOther}) EXPECT_EQ(SystemCodePage(id), 936) << id;
}

TEST(CodePageTest, Form936KeepsWhatGbkHasAndLosesTheRest) {
  qputenv("LANG", "zh_CN.UTF-8");
  EXPECT_EQ(Form936("优酷网 第1集-0001"), "优酷网 第1集-0001");
  // ToAnsi converts to the current system code page, which is 936 here because LANG names zh_CN.
  EXPECT_EQ(ToAnsi("优酷").toHex(), "d3c5bfe1");
  EXPECT_EQ(Form936("a😀b"), "a?b");  // one character outside the BMP, one "?"
  EXPECT_EQ(Form936("€"), "€");       // 0x80 in code page 936
  EXPECT_EQ(Form936("ก"), "?");       // Thai is not in code page 936
}

// Under zh_TW, ToAnsi gives code page 950 bytes. Form936 reads those Big5 bytes as GBK and so
// changes the text, while Through936 converts to GBK and back and keeps it.
TEST(CodePageTest, Form936OnTraditionalSystemReadsBig5BytesAsGbk) {
  qputenv("LANG", "zh_TW.UTF-8");
  const QString title = "電影";
  EXPECT_EQ(ToAnsi(title), ToCodePage(title, 950));
  EXPECT_NE(Form936(title), title);
  EXPECT_EQ(Through936(title), "電影");  // GBK holds these traditional characters too
}

TEST(CodePageTest, UndecodableBytesReadAsQuestionMarks) {
  // A lead byte cut off at the end, or a byte that cannot start a character, each become one "?".
  EXPECT_EQ(FromCodePage(QByteArray("a\x81"), 936), "a?");  // cut-off double-byte character
  EXPECT_EQ(FromCodePage(QByteArray("\xFF" "b"), 936), "?b");
}

TEST(Base64LineTest, UnderscoreStandsWhereLinesWouldBreak) {
  EXPECT_EQ(Base64OneLine("abc"), "YWJj");
  // 114 bytes encode to 152 characters, which is two 76-character lines. A "_" stands between the
  // lines, but none follows the last, so the result is 153 characters.
  const QByteArray data(114, 'x');  // 152 characters of Base64: two full lines
  QByteArray encoded = Base64OneLine(data);
  EXPECT_EQ(encoded.size(), 153);
  EXPECT_EQ(encoded[76], '_');
  EXPECT_FALSE(encoded.endsWith('_'));
  EXPECT_EQ(QByteArray::fromBase64(encoded.replace('_', "")), data);
}

TEST(Md5Test, LowerCaseHexDigest) {
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}
