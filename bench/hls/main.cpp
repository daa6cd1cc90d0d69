// One playlist task fetching a 500-segment HLS playlist (2 s segments) from the local maker's
// service, against ffmpeg copying the same playlist into one file in the same run.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "cpu_time.h"
#include "engine/engine_branches.h"
#include "maker_service_fixture.h"
#include "platform/locale_codepage.h"
#include "task_in_process.h"
#include "tasks/task_table.h"

namespace {

constexpr int kSegments = 500;
constexpr int kSegmentSeconds = 2;

struct Measure {
  double seconds = 0;
  double cpu = 0;
  qint64 bytes = 0;
  double MBps() const { return static_cast<double>(bytes) / 1e6 / seconds; }
};

// The playlist and its segments, encoded once into the service's media folder.
bool MakePlaylist(const QString& folder) {
  QDir().mkpath(folder);
  const QString duration = QString::number(kSegments * kSegmentSeconds);
  return QProcess::execute(
             "ffmpeg", {"-v", "error", "-f", "lavfi", "-i",
                        "testsrc=duration=" + duration + ":size=320x240:rate=25", "-c:v",
                        "mpeg2video", "-b:v", "1M", "-f", "hls", "-hls_time",
                        QString::number(kSegmentSeconds), "-hls_playlist_type", "vod",
                        "-hls_segment_filename", folder + "/s%d.ts", folder + "/list.m3u8"}) == 0;
}

Measure RunFfmpeg(const QString& url, const QString& output) {
  const double cpuBefore = bench::CpuSeconds(RUSAGE_CHILDREN);
  QElapsedTimer wall;
  wall.start();
  QProcess::execute("ffmpeg", {"-v", "error", "-y", "-i", url, "-c", "copy", "-f", "mpegts", output});
  Measure m;
  m.seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
  m.cpu = bench::CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
  m.bytes = QFileInfo(output).size();
  return m;
}

Measure RunTask(const QString& url, const QString& albumFolder, bool& complete) {
  tasks::TaskTable table;
  tasks::Rmusic& task = table.Append(std::make_unique<tasks::Rmusic>());
  task.FileBase.set("bench");
  task.StreamKind.set("M3U8");
  task.Addresses.set({platform::ToAnsi(url)});
  const bench::TaskTimes times =
      bench::RunTaskInProcess(task, albumFolder, std::make_shared<engine::EngineBranches>());
  complete = task.Status.get() == QStringLiteral("完成");
  return {times.seconds, times.cpu, QFileInfo(albumFolder + "bench.mp4").size()};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  integration::MakerService service;
  QTemporaryDir out;
  if (!out.isValid() || !MakePlaylist(service.MediaFolder() + "/hls")) {
    std::fprintf(stderr, "cannot make the playlist (is ffmpeg installed?)\n");
    return 1;
  }
  const QString url = service.Url("/hls/list.m3u8");

  const Measure ffmpeg = RunFfmpeg(url, out.filePath("ffmpeg.ts"));
  QFile::remove(out.filePath("ffmpeg.ts"));
  bool complete = false;
  const Measure task = RunTask(url, out.path() + "/", complete);

  std::printf("%d segments of %d s, %.1f MB fetched by the task\n", kSegments, kSegmentSeconds,
              static_cast<double>(task.bytes) / 1e6);
  std::printf("%-8s %10s %10s %8s\n", "", "MB/s", "CPU s", "wall s");
  std::printf("%-8s %10.1f %10.2f %8.2f\n", "ffmpeg", ffmpeg.MBps(), ffmpeg.cpu, ffmpeg.seconds);
  std::printf("%-8s %10.1f %10.2f %8.2f\n", "task", task.MBps(), task.cpu, task.seconds);
  std::printf("time ratio (task / ffmpeg): %.3f  (goal <= 1)\n", task.seconds / ffmpeg.seconds);
  std::printf("CPU ratio (task / ffmpeg):  %.3f  (goal <= 1)\n", task.cpu / ffmpeg.cpu);
  if (!complete || ffmpeg.bytes == 0) {
    std::fprintf(stderr, "a download did not complete\n");
    return 1;
  }
  return 0;
}
