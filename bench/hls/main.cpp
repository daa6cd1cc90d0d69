// One playlist task fetching HLS VOD playlists from the local maker's service, against peer tools
// fetching the same playlists from the same service in the same run: 500 segments at loopback
// speed against ffmpeg, then 200 segments with every connection held to 2 MB/s against ffmpeg and
// yt-dlp.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "engine/engine_branches.h"
#include "maker_service_fixture.h"
#include "peers.h"
#include "platform/locale_codepage.h"
#include "task_in_process.h"
#include "tasks/task_table.h"

namespace {

using bench::Measure;

constexpr int kSegmentSeconds = 2;
constexpr int kLoopbackSegments = 500;
constexpr int kPacedSegments = 200;
constexpr qint64 kConnectionRate = 2'000'000;  // bytes a second each connection carries
constexpr double kConnectionMBps = static_cast<double>(kConnectionRate) / 1e6;

// The playlist and its segments, encoded once into `folder` at the video rate `rate` (ffmpeg's
// options).
bool MakePlaylist(const QString& folder, int segments, const QStringList& rate) {
  QDir().mkpath(folder);
  const QString duration = QString::number(segments * kSegmentSeconds);
  const QStringList source = {"-v",   "error",
                              "-f",   "lavfi",
                              "-i",   "testsrc=duration=" + duration + ":size=320x240:rate=25",
                              "-c:v", "mpeg2video"};
  const QStringList hls = {"-f",
                           "hls",
                           "-hls_time",
                           QString::number(kSegmentSeconds),
                           "-hls_playlist_type",
                           "vod",
                           "-hls_segment_filename",
                           folder + "/s%d.ts",
                           folder + "/list.m3u8"};
  return QProcess::execute("ffmpeg", source + rate + hls) == 0;
}

qint64 SegmentBytes(const QString& folder) {
  qint64 bytes = 0;
  for (const QFileInfo& file : QDir(folder).entryInfoList({"*.ts"}, QDir::Files))
    bytes += file.size();
  return bytes;
}

// The task in its own album folder, removed after it is measured.
Measure RunTask(const QString& url, const QString& albumFolder) {
  QDir().mkpath(albumFolder);
  tasks::TaskTable table;
  tasks::Rmusic& task = table.Append(std::make_unique<tasks::Rmusic>());
  task.FileBase.set("bench");
  task.StreamKind.set("M3U8");
  task.Addresses.set({platform::ToAnsi(url)});
  const bench::TaskTimes times =
      bench::RunTaskInProcess(task, albumFolder, std::make_shared<engine::EngineBranches>());
  const Measure m{times.seconds, times.cpu, QFileInfo(albumFolder + "bench.mp4").size(),
                  task.Status.get() == QStringLiteral("完成")};
  QDir(albumFolder).removeRecursively();
  return m;
}

void PrintTable(const std::vector<std::pair<const char*, Measure>>& rows) {
  std::printf("%-8s %10s %10s %8s\n", "", "MB/s", "CPU s", "wall s");
  for (const auto& [name, m] : rows)
    std::printf("%-8s %10.1f %10.2f %8.2f\n", name, m.MBps(), m.cpu, m.seconds);
}

// At loopback speed the segments share one connection; the task against ffmpeg.
bool RunLoopback(const QString& url, const QString& out) {
  const Measure ffmpeg = bench::RunFfmpeg(url, out + "/ffmpeg.ts");
  QFile::remove(out + "/ffmpeg.ts");
  const Measure task = RunTask(url, out + "/loopback/");

  std::printf("%d segments of %d s, %.1f MB fetched by the task\n", kLoopbackSegments,
              kSegmentSeconds, static_cast<double>(task.bytes) / 1e6);
  PrintTable({{"ffmpeg", ffmpeg}, {"task", task}});
  std::printf("time ratio (task / ffmpeg): %.3f  (goal <= 1)\n", task.seconds / ffmpeg.seconds);
  std::printf("CPU ratio (task / ffmpeg):  %.3f  (goal <= 1)\n", task.cpu / ffmpeg.cpu);
  return ffmpeg.complete && task.complete;
}

// With each connection held to a rate, only fetching several segments at once goes faster:
// ffmpeg keeps two connections busy, yt-dlp four, and so does the task. ffmpeg on one connection
// is shown beside them, without a goal.
bool RunPaced(const QString& url, const QString& segmentFolder, const QString& out,
              bool haveYtDlp) {
  const Measure ffmpeg = bench::RunFfmpeg(url, out + "/ffmpeg.ts");
  QFile::remove(out + "/ffmpeg.ts");
  const Measure ffmpegOne = bench::RunFfmpeg(url, out + "/ffmpeg.ts", true);
  QFile::remove(out + "/ffmpeg.ts");
  std::optional<Measure> ytDlp;
  if (haveYtDlp) {
    ytDlp = bench::RunYtDlp(url, out + "/yt-dlp.ts");
    // It appends the fragments as fetched, so only a run that got every segment has their bytes.
    ytDlp->complete = ytDlp->complete && ytDlp->bytes == SegmentBytes(segmentFolder);
    QFile::remove(out + "/yt-dlp.ts");
  }
  const Measure task = RunTask(url, out + "/paced/");

  std::printf("\n%d segments of %d s, %g MB/s a connection, %.1f MB fetched by the task\n",
              kPacedSegments, kSegmentSeconds, kConnectionMBps,
              static_cast<double>(task.bytes) / 1e6);
  std::vector<std::pair<const char*, Measure>> rows = {{"ffmpeg", ffmpeg}, {"ffmpeg-1", ffmpegOne}};
  if (ytDlp) rows.push_back({"yt-dlp", *ytDlp});
  rows.push_back({"task", task});
  PrintTable(rows);
  std::printf("time ratio (task / ffmpeg), %g MB/s a connection: %.3f  (goal <= 0.3)\n",
              kConnectionMBps, task.seconds / ffmpeg.seconds);
  std::printf(
      "time ratio (task / ffmpeg on one connection), %g MB/s a connection: %.3f  (no goal)\n",
      kConnectionMBps, task.seconds / ffmpegOne.seconds);
  if (ytDlp)
    std::printf("time ratio (task / yt-dlp), %g MB/s a connection: %.3f  (goal <= 1)\n",
                kConnectionMBps, task.seconds / ytDlp->seconds);
  std::printf("CPU ratio (task / ffmpeg), %g MB/s a connection: %.3f  (goal <= 1)\n",
              kConnectionMBps, task.cpu / ffmpeg.cpu);
  return ffmpeg.complete && ffmpegOne.complete && task.complete && (!ytDlp || ytDlp->complete);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Both stay up to the end: a service ended and reaped during a peer's run would count its CPU
  // time among the peer's.
  const integration::MakerService loopback;
  const integration::MakerService paced(
      integration::MakerServiceOptions{.connectionRate = kConnectionRate});
  QTemporaryDir out;
  if (!out.isValid() ||
      !MakePlaylist(loopback.MediaFolder() + "/hls", kLoopbackSegments, {"-b:v", "1M"}) ||
      // Held to a constant rate, so each segment is about 300 KB.
      !MakePlaylist(paced.MediaFolder() + "/hls", kPacedSegments,
                    {"-b:v", "1.2M", "-minrate", "1.2M", "-maxrate", "1.2M", "-bufsize", "1M"})) {
    std::fprintf(stderr, "cannot make the playlists (is ffmpeg installed?)\n");
    return 1;
  }
  const bool haveYtDlp = !QStandardPaths::findExecutable("yt-dlp").isEmpty();

  const bool loopbackDone = RunLoopback(loopback.Url("/hls/list.m3u8"), out.path());
  const bool pacedDone =
      RunPaced(paced.Url("/hls/list.m3u8"), paced.MediaFolder() + "/hls", out.path(), haveYtDlp);
  if (!haveYtDlp)
    std::printf(
        "yt-dlp is missing, so it was left out: install it with "
        "`sudo apt-get install -y yt-dlp`\n");
  if (!loopbackDone || !pacedDone) {
    std::fprintf(stderr, "a download did not complete\n");
    return 1;
  }
  return haveYtDlp ? 0 : 1;
}
