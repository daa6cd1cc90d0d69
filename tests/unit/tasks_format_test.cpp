/*
 * Checks the text helpers: size text, four-digit segment numbers, and how a file base is built
 * from id, source and title.
 */
#include <gtest/gtest.h>

#include "tasks/file_base.h"
#include "tasks/format.h"

using namespace tasks;

// 1536 bytes is 1.5 KB, written with two decimals. 1048575 bytes stays in KB as "1024.00 KB"
// because it is one byte short of 1 MB. Sizes of zero or less stay in plain bytes.
TEST(FormatTest, FormatSizePicksTheLargestWholeUnit) {
  const std::pair<qint64, const char*> cases[] = {
      {0, "0B"},
      {-1, "-1B"},
      {-5000, "-5000B"},
      {1023, "1023B"},
      {1024, "1.00 KB"},
      {1536, "1.50 KB"},
      {1048575, "1024.00 KB"},
      {1048576, "1.00 MB"},
      {1073741824, "1.00 GB"},
      {5LL * 1073741824 + 536870912, "5.50 GB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatSize(bytes), text) << bytes;
}

TEST(FormatTest, Pad4OnlyForOneTo9999) {
  const std::pair<qint64, const char*> cases[] = {
      {1, "0001"}, {12, "0012"}, {9999, "9999"}, {0, "0000"}, {-3, "0000"}, {10000, "0000"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(Pad4(n), text) << n;
}

TEST(FileBaseTest, PrefixesJoinOnlyAfterNonEmptyText) {
  struct Case {
    const char* clipId;
    const char* source;
    bool withId, withSource;
    const char* expected;
  };
  // Each part is followed by its joiner ("." after the id, "-" after the source) only when it is
  // switched on and not empty.
  const Case cases[] = {
      {"77", "优酷网", true, true, "77.优酷网-标题-0001"},
      {"77", "优酷网", false, true, "优酷网-标题-0001"},
      {"77", "优酷网", true, false, "77-标题-0001"},
      {"77", "优酷网", false, false, "标题-0001"},
      {"", "优酷网", true, true, "优酷网-标题-0001"},
      {"", "", true, true, "标题-0001"},
  };
  for (const Case& c : cases) {
    Rmusic task;
    task.ClipId.set(c.clipId);
    task.SourceName.set(c.source);
    task.Title.set("标题-0001");
    EXPECT_EQ(ComposeFileBase(task, c.withId, c.withSource), c.expected) << c.expected;
  }
  // StrippedBase drops the trailing "-0001". Text with no such ending strips to an empty string.
  EXPECT_EQ(StrippedBase("77.优酷网-标题-0001"), "77.优酷网-标题");
  EXPECT_EQ(StrippedBase("abc"), "");
}
