#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "engine/pages/page_fetch.h"
#include "engine/run/speed_limiter.h"
#include "tasks/rmusic.h"

namespace engine {

// What the playlist branch reads of its worker and what it reports back. The segment fetches of a
// recorded playlist call `stopped`, `log`, the limiter and the task's counts from threads of their
// own.
struct PlaylistWorker {
  tasks::Rmusic& task;
  QString targetPath;   // album folder + base name + ".mp4"
  QByteArray address;   // the playlist's address
  QByteArray hlsKey;    // "m3u8" for plain segments, else the key a resolver found
  QByteArray playlist;  // the playlist text, when a resolver fetched it already
  WorkerCookies cookies;
  SpeedLimiter& limiter;
  QString toolFolder;
  std::function<bool()> stopped;
  std::function<void(const QString& text, int level)> log;
  // Takes the task's size and done counts as the finished file's and reports the completion.
  std::function<void()> markComplete;
  std::function<void()> fetchSubtitles;
  int segmentsAtOnce = 1;  // of a recorded playlist; a live one takes its segments one by one
  bool kindUnknown = false;  // see EngineSettings::playlistKindsUnknown
};

}  // namespace engine
