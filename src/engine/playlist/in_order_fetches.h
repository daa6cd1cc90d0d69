#pragma once

#include <QList>
#include <functional>

#include "engine/playlist/segment_fetcher.h"

namespace engine {

// Items fetched ahead by up to `width` threads, each on a connection of its own, and taken strictly
// in order on the calling thread; a few widths of items at most are fetched and not yet taken. The
// first item whose fetch does not succeed or whose take fails ends it all: nothing after it starts,
// the fetches after it are ended, the ones before it are still taken. A width of 1 fetches on the
// calling thread with `connection`. True when every item was taken.
bool FetchInOrder(
    const QList<int>& items, int width, SegmentConnection& connection,
    const std::function<SegmentResult(int item, SegmentConnection& connection)>& fetch,
    const std::function<bool(int item)>& take);

}  // namespace engine
