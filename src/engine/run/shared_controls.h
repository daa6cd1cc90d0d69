#pragma once

#include <QtGlobal>
#include <atomic>

#include "engine/run/speed_limiter.h"

namespace engine {

// Segments of a recorded playlist that one task fetches at once, each on its own connection.
inline constexpr int kDefaultSegmentsAtOnce = 4;
inline constexpr int kMostSegmentsAtOnce = 16;

// Values the main window and the dispatcher change while workers run; every worker reads them.
struct SharedControls {
  std::atomic<qint64> SpeedLimit{-1};  // bytes a second for all workers together; <= 0: none
  SpeedLimiter speedLimiter{SpeedLimit};
  std::atomic<qint64> TotalSpeed{0};   // the sum the refresh tick measured
  std::atomic<bool> closeFileCheck{false};  // "关闭文件校验": no size comparison
  std::atomic<bool> successSound{false};    // "下载成功声音提示(单个)"
  std::atomic<int> segmentsAtOnce{kDefaultSegmentsAtOnce};  // 1 to kMostSegmentsAtOnce
};

}  // namespace engine
