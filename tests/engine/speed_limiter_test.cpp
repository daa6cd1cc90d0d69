// The shared budget behind the speed limit, on a clock that moves only when someone waits.
#include "engine/run/speed_limiter.h"

#include <gtest/gtest.h>


#include "platform/clock.h"

namespace {

class SpeedLimiterTest : public ::testing::Test {
 protected:
  SpeedLimiterTest() { platform::SetAppClock(&clock); }
  ~SpeedLimiterTest() override { platform::SetAppClock(nullptr); }

  platform::ManualClock clock;
  std::atomic<qint64> limit{500000};
  engine::SpeedLimiter limiter{limit};
};

TEST_F(SpeedLimiterTest, DrawsWaitUntilTheLimitHasPaidForThem) {
  EXPECT_TRUE(limiter.Draw(600000, {}));
  EXPECT_EQ(clock.NowMs(), 1200);
  EXPECT_TRUE(limiter.Draw(100000, {}));
  EXPECT_EQ(clock.NowMs(), 1400);
  // Idle time fills the budget by a quarter second of the limit at most.
  clock.Advance(10000);
  EXPECT_FALSE(limiter.Draw(125000, {}));
  EXPECT_TRUE(limiter.Draw(50000, {}));
  EXPECT_EQ(clock.NowMs(), 11400 + 100);
}

TEST_F(SpeedLimiterTest, AWaitEndsOnAStopOrWhenTheLimitIsLifted) {
  int asked = 0;
  limiter.Draw(100000000, [&asked] { return ++asked > 3; });
  EXPECT_EQ(asked, 4);
  EXPECT_LT(clock.NowMs(), 1000);  // three short slices, not the 200 s the bytes would cost

  limiter.Draw(100000000, [this] {
    limit = -1;  // the user picks "无限制" while the worker waits
    return false;
  });
  EXPECT_LT(clock.NowMs(), 1000);
  EXPECT_FALSE(limiter.Draw(100000000, {}));
}

}  // namespace
