#pragma once

#include <QString>
#include <functional>

// In-place surgery on downloaded media: the incomplete last FLV tag or MP4 box of an interrupted
// recording goes before it is resumed, and the timestamps of an FLV segment cut from deep inside a
// stream start again near 0. Each walks the file's headers only, so a recording of many gigabytes
// needs no more memory than a small one.
namespace engine {

using RepairLog = std::function<void(const QString& text, int level)>;

// Cuts an incomplete last FLV tag; logs whether the file was complete.
void RepairFlvTail(const QString& path, const RepairLog& log);
// Cuts an incomplete last MP4 box; a file that cannot be read is deleted.
void RepairMp4Tail(const QString& path, const RepairLog& log);
// Shortens the file by `n` bytes; false (logged) when it cannot.
bool CutTail(const QString& path, qint64 n, const RepairLog& log);
// Moves every audio and video timestamp above 100,000 ms back by the first such video timestamp
// among the first nine tags, in place; a file without one is left as it is.
void RebaseFlvTimestamps(const QString& path);

}  // namespace engine
