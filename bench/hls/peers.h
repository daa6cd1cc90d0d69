#pragma once

#include <QString>
#include <QtGlobal>

namespace bench {

// One fetch of a playlist into one file: wall time, CPU seconds, the file's size, and whether
// it ended well.
struct Measure {
  double seconds = 0;
  double cpu = 0;
  qint64 bytes = 0;
  bool complete = false;
  double MBps() const { return static_cast<double>(bytes) / 1e6 / seconds; }
};

// `ffmpeg -i URL -c copy` into `output` as MPEG-TS. By default it opens the next segment on a
// second connection while it reads one; `oneConnection` turns that off.
Measure RunFfmpeg(const QString& url, const QString& output, bool oneConnection = false);

// yt-dlp's own HLS downloader, four segments at a time, fragments appended as fetched into
// `output`; without config files, cache or proxy, so it talks to the service alone.
Measure RunYtDlp(const QString& url, const QString& output);

}  // namespace bench
