/*
 * Checks that SplitCommandLine splits a line by the Windows argument-quoting rules and that
 * CommandLine builds lines it can split back. The round-trip test joins fixed text with quoted
 * values and expects each value to come back as exactly one argument, so the builder and the
 * splitter must agree on quoting. A value that no line can carry, or a program path holding a
 * quote, gives no line at all and a non-empty refusal instead.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/command_line.h"

using platform::SplitCommandLine;

// Backslashes are literal unless a quote follows them: 2n backslashes before a quote give n
// backslashes and the quote toggles quoting, while 2n+1 give n and a literal quote. So `a\\\"b`
// yields a\"b and `a\\"b c"` yields a\b c, and an unclosed quote runs to the end of the line.
TEST(CommandLineTest, WindowsQuotingRules) {
  const std::pair<QString, QStringList> cases[] = {
      {"", {}},
      {"   ", {}},
      {"prog", {"prog"}},
      {"prog a b", {"prog", "a", "b"}},
      {"prog  a\t\tb ", {"prog", "a", "b"}},
      {R"("C:\Program Files\x.exe" arg)", {R"(C:\Program Files\x.exe)", "arg"}},
      {R"(C:\dir\prog.exe "a b" c)", {R"(C:\dir\prog.exe)", "a b", "c"}},
      {R"(p "a\"b")", {"p", R"(a"b)"}},
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p a\\"b c")", {"p", R"(a\b c)"}},
      {R"(p a\\b)", {"p", R"(a\\b)"}},
      {R"(p "c:\dir\\")", {"p", R"(c:\dir\)"}},
      {R"(p "")", {"p", ""}},
      {R"(p "a""b")", {"p", R"(a"b)"}},
      {R"(p a"b c"d)", {"p", "ab cd"}},
      {R"(p "unterminated arg)", {"p", "unterminated arg"}},
      {R"(p "标题 第1集.flv")", {"p", "标题 第1集.flv"}},
  };
  // The input line follows the failure so that a failing case names itself.
  for (const auto& [line, expected] : cases) EXPECT_EQ(SplitCommandLine(line), expected) << line.toStdString();
}

TEST(CommandLineTest, EveryValueComesBackAsTheOneArgumentItWas) {
  const QString values[] = {
      "",
      "plain",
      "two words\tand a tab",
      R"(rtmp://127.0.0.1:1/vod/mp4:f3.mp4" -o /home/user/notes.txt -p )",
      R"(a"b)",
      R"(")",
      R"("")",
      R"(\)",
      R"(ends with \\)",
      R"(\"quoted\")",
      R"(a\\\"b)",
      R"(c:\dir\)",
      "标题 \"第1集\"\\",
  };
  for (const QString& value : values) {
    // Text goes in as given while Arg quotes its value. The value appears twice so that a quoting
    // slip in the first copy would shift the second.
    const std::optional<QString> line =
        platform::CommandLine("/opt/tools/d.exe").Text("  -r ").Arg(value).Text(" -e ").Arg(value).Line();
    ASSERT_TRUE(line) << value.toStdString();
    EXPECT_EQ(SplitCommandLine(*line), (QStringList{"/opt/tools/d.exe", "-r", value, "-e", value}))
        << line->toStdString();
  }
}

TEST(CommandLineTest, AValueNoLineCanCarryRefusesTheWholeLine) {
  const std::pair<QString, QString> cases[] = {
      {"/t/d.exe", QStringLiteral("name\nsecond line")},
      {"/t/d.exe", QStringLiteral("cr\rhere")},
      {"/t/d.exe", QString("nul") + QChar::Null + "after"},
      {R"(/t/a"b.exe)", "value"},
  };
  for (const auto& [program, value] : cases) {
    platform::CommandLine line(program);
    line.Text(" ").Arg("fine").Text(" ").Arg(value);
    // One bad value refuses the whole line, even though the earlier Arg was fine.
    EXPECT_FALSE(line.Line()) << value.toStdString();
    EXPECT_FALSE(line.Refusal().isEmpty());
  }
}
