#include "peers.h"

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include "cpu_time.h"

namespace bench {
namespace {

// Runs a peer to its end; its CPU time is that of the waited-for child.
Measure RunPeer(const QString& program, const QStringList& arguments, const QString& output) {
  const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
  QElapsedTimer wall;
  wall.start();
  const int status = QProcess::execute(program, arguments);
  Measure m;
  m.seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
  m.cpu = CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
  m.bytes = QFileInfo(output).size();
  m.complete = status == 0 && m.bytes > 0;
  return m;
}

}  // namespace

Measure RunFfmpeg(const QString& url, const QString& output, bool oneConnection) {
  const QStringList connections =
      oneConnection ? QStringList{"-http_multiple", "0"} : QStringList{};
  return RunPeer("ffmpeg",
                 QStringList{"-v", "error", "-y"} + connections +
                     QStringList{"-i", url, "-c", "copy", "-f", "mpegts", output},
                 output);
}

Measure RunYtDlp(const QString& url, const QString& output) {
  // A lost fragment fails the run instead of being skipped; no fixup, so no ffmpeg pass after.
  return RunPeer("yt-dlp",
                 {"--ignore-config", "--no-cache-dir", "--proxy", "", "--downloader", "m3u8:native",
                  "--concurrent-fragments", "4", "--abort-on-unavailable-fragment", "--fixup",
                  "never", "--quiet", "--no-warnings", "--no-progress", "-o", output, url},
                 output);
}

}  // namespace bench
