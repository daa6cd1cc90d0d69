#include <gtest/gtest.h>

#include "platform/command_line.h"

using platform::SplitCommandLine;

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
  for (const auto& [line, expected] : cases) EXPECT_EQ(SplitCommandLine(line), expected) << line.toStdString();
}
