// The speed limit at 500, 2000 and 10000 KB/s, with one running task and with five, headless:
// what the program achieves over 20 s once the first 5 s have passed, as a ratio to the limit.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <optional>
#include <utility>

#include "headless_album.h"
#include "maker_service_fixture.h"
#include "sparse_media.h"

namespace {

struct Limit {
  const char* index;  // in the program's speed-limit list
  qint64 bytesPerSecond;
};
constexpr Limit kLimits[] = {{"7", 500000}, {"4", 2000000}, {"1", 10000000}};
constexpr int kTaskCounts[] = {1, 5};
// Files large enough that no task ends within a run; they are sparse, so they cost no disk.
constexpr qint64 kFileSize = qint64{2} << 30;
constexpr int kSettleSeconds = 5;
constexpr double kLeastRatio = 0.9;  // the goal: within 10 % of the limit
constexpr double kMostRatio = 1.1;
constexpr int kMeasuredSeconds = 20;

// Bytes on disk at the end of the settling time and at the end of the measured time; nothing when
// the program ended early.
std::optional<std::pair<qint64, qint64>> Measure(const bench::HeadlessAlbum& album) {
  QProcess program;
  album.Start(program);
  while (album.MediaBytes() == 0 && program.state() != QProcess::NotRunning)
    program.waitForFinished(10);
  QElapsedTimer wall;
  wall.start();
  qint64 settled = -1;
  qint64 measured = -1;
  while (program.state() != QProcess::NotRunning) {
    const qint64 elapsed = wall.elapsed();
    if (settled < 0 && elapsed >= kSettleSeconds * 1000) settled = album.MediaBytes();
    if (elapsed >= (kSettleSeconds + kMeasuredSeconds) * 1000) {
      measured = album.MediaBytes();
      break;
    }
    program.waitForFinished(5);
  }
  const bool ranThrough = measured >= 0;
  program.terminate();
  if (!program.waitForFinished(10000)) program.kill();
  program.waitForFinished(-1);
  if (!ranThrough) {
    std::fprintf(stderr, "the program ended early:\n%s", program.readAll().constData());
    return std::nullopt;
  }
  return std::pair{settled, measured};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  integration::MakerService service;
  QStringList paths;
  for (int i = 1; i <= 5; ++i) {
    paths << QStringLiteral("/limit/%1.flv").arg(i);
    if (!bench::WriteSparseFlv(service.MediaFolder() + paths.last(), kFileSize)) {
      std::fprintf(stderr, "cannot lay out the files\n");
      return 1;
    }
  }
  int status = 0;
  for (const Limit& limit : kLimits) {
    for (const int tasks : kTaskCounts) {
      const bench::HeadlessAlbum album(service, paths.mid(0, tasks));
      album.SetDownloadSetting("maxthread", QString::number(tasks));
      album.SetDownloadSetting("speedlimitid", limit.index);
      const auto bytes = Measure(album);
      if (!bytes) {
        status = 1;
        continue;
      }
      const double rate = static_cast<double>(bytes->second - bytes->first) / kMeasuredSeconds;
      const double ratio = rate / static_cast<double>(limit.bytesPerSecond);
      if (ratio < kLeastRatio || ratio > kMostRatio) status = 1;
      std::printf("limit %5lld KB/s, %d task%s: %.0f bytes/s over %d s after the first %d s, "
                  "ratio to the limit %.3f\n",
                  limit.bytesPerSecond / 1000, tasks, tasks == 1 ? " " : "s", rate,
                  kMeasuredSeconds, kSettleSeconds, ratio);
      std::fflush(stdout);
    }
  }
  return status;
}
