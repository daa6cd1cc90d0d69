// Address normalisation and query-value escaping.
#include "service/address_escaping.h"

#include <gtest/gtest.h>

#include "platform/locale_codepage.h"
#include "scoped_locale.h"

namespace {

// One row of the normalisation table; name becomes the test's suffix through the instantiation's
// name generator, so each name must be a unique identifier.
struct NormaliseCase {
  const char* name;
  QByteArray address;  // 8-bit text in code page 936
  QByteArray expected;
};

class NormaliseAddressTest : public ::testing::TestWithParam<NormaliseCase> {
 protected:
  // Every case runs under a Chinese UTF-8 locale that ScopedLocale holds for the fixture's
  // lifetime.
  integration::ScopedLocale locale{"zh_CN.UTF-8"};
};

TEST_P(NormaliseAddressTest, Normalises) {
  EXPECT_EQ(service::NormaliseAddress(GetParam().address), GetParam().expected);
}

// Blanks in any form and %2B all become +; %25 becomes a bare percent and %2f a slash; ~ # ; [ ]
// come out as upper-case escapes, and lower-case hex such as %7e is read and written back upper
// case.
INSTANTIATE_TEST_SUITE_P(
    Addresses, NormaliseAddressTest,
    ::testing::Values(
        NormaliseCase{"BlankBecomesPlus", "http://h/a b.flv", "http://h/a+b.flv"},
        NormaliseCase{"EncodedBlankBecomesPlus", "http://h/a%20b.flv", "http://h/a+b.flv"},
        NormaliseCase{"PlusStaysPlus", "http://h/a+b.flv", "http://h/a+b.flv"},
        NormaliseCase{"EncodedPlusBecomesPlus", "http://h/a%2Bb.flv", "http://h/a+b.flv"},
        NormaliseCase{"SecureAddressStaysSecure", "https://h/v.mp4", "https://h/v.mp4"},
        NormaliseCase{"ChineseAsUtf8", platform::ToCodePage(QStringLiteral("http://h/中.flv"), 936),
                      "http://h/%E4%B8%AD.flv"},
        NormaliseCase{"QueryPunctuationRestored", "http://h:80/p.php?a=1&b=x,y!",
                      "http://h:80/p.php?a=1&b=x,y!"},
        NormaliseCase{"KeptAsTheyAre", "http://h/$'()*-._@", "http://h/$'()*-._@"},
        NormaliseCase{"StayEncoded", "http://h/~u/#a;b[c]", "http://h/%7Eu/%23a%3Bb%5Bc%5D"},
        NormaliseCase{"EncodedPercentRestored", "http://h/100%25", "http://h/100%"},
        NormaliseCase{"LowerCaseHexRead", "http://h/%7e%2f", "http://h/%7E/"}),
    [](const auto& info) { return info.param.name; });

// A percent sign must be followed by two hex digits; a truncated or non-hex sequence gives no
// value at all rather than a partial address.
TEST(NormaliseAddress, BrokenPercentSequenceFails) {
  for (const QByteArray address : {"http://h/%", "http://h/a%4", "http://h/%G1", "http://h/%1z"})
    EXPECT_FALSE(service::NormaliseAddress(address).has_value()) << address.toStdString();
}

struct EscapeCase {
  QByteArray value;
  QByteArray expected;
};

class EscapeQueryValueTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeQueryValueTest, Escapes) {
  EXPECT_EQ(service::EscapeQueryValue(GetParam().value), GetParam().expected);
}

// Only letters, digits, - . and _ pass unchanged; every other byte, including ~ and bytes above
// 0x7F, becomes %XX in upper-case hex, and an empty value stays empty.
INSTANTIATE_TEST_SUITE_P(Values, EscapeQueryValueTest,
                         ::testing::Values(EscapeCase{"a b", "a%20b"},
                                           EscapeCase{"Az09-._", "Az09-._"},
                                           EscapeCase{"a+b/c?d=e&f", "a%2Bb%2Fc%3Fd%3De%26f"},
                                           EscapeCase{"~!*'()%", "%7E%21%2A%27%28%29%25"},
                                           EscapeCase{"\xD6\xD0", "%D6%D0"}, EscapeCase{"", ""}));

}  // namespace
