#include "engine/playlist/in_order_fetches.h"

#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

constexpr qsizetype kNone = std::numeric_limits<qsizetype>::max();
// Items that may be fetched and not yet taken, in widths: a thread that finished early goes on
// while a slower item ahead of it still comes.
constexpr int kLookahead = 2;

// What the fetching threads and the taking one share; positions index the item list.
struct Window {
  std::mutex mutex;
  std::condition_variable changed;
  qsizetype nextToStart = 0;
  qsizetype nextToTake = 0;
  qsizetype endsAt = kNone;  // the first position that failed or was given up
  std::map<qsizetype, SegmentResult> results;
};

}  // namespace

bool FetchInOrder(
    const QList<int>& items, int width, SegmentConnection& connection,
    const std::function<SegmentResult(int item, SegmentConnection& connection)>& fetch,
    const std::function<bool(int item)>& take) {
  if (width <= 1) {
    for (int item : items)
      if (fetch(item, connection) != SegmentResult::Fetched || !take(item)) return false;
    return true;
  }
  Window window;
  const auto fetchAhead = [&] {
    qsizetype position = 0;
    SegmentConnection own;
    // A fetch past the end is given up at once; the pause of the task ends every fetch.
    own.stopped = [&] {
      if (connection.stopped()) return true;
      const std::lock_guard lock(window.mutex);
      return position > window.endsAt;
    };
    for (;;) {
      {
        std::unique_lock lock(window.mutex);
        window.changed.wait(lock, [&] {
          return window.nextToStart >= items.size() || window.nextToStart > window.endsAt ||
                 window.nextToStart < window.nextToTake + kLookahead * width;
        });
        if (window.nextToStart >= items.size() || window.nextToStart > window.endsAt) return;
        position = window.nextToStart++;
      }
      const SegmentResult result = fetch(items[position], own);
      {
        const std::lock_guard lock(window.mutex);
        window.results[position] = result;
        if (result != SegmentResult::Fetched) window.endsAt = std::min(window.endsAt, position);
      }
      window.changed.notify_all();
    }
  };
  std::vector<std::jthread> threads;
  for (int i = 0; i < width && i < items.size(); ++i) threads.emplace_back(fetchAhead);

  bool allTaken = true;
  for (qsizetype position = 0; position < items.size() && allTaken; ++position) {
    SegmentResult result = SegmentResult::Stopped;
    {
      std::unique_lock lock(window.mutex);
      // Every position up to the end was started, so its result comes.
      window.changed.wait(
          lock, [&] { return window.results.contains(position) || position > window.endsAt; });
      if (const auto found = window.results.find(position); found != window.results.end())
        result = found->second;
      window.results.erase(position);
    }
    allTaken = result == SegmentResult::Fetched && take(items[position]);
    {
      const std::lock_guard lock(window.mutex);
      window.nextToTake = position + 1;
      if (!allTaken) window.endsAt = std::min(window.endsAt, position);
    }
    window.changed.notify_all();
  }
  return allTaken;  // the threads end and are joined here
}

}  // namespace engine
