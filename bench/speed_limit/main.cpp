// The speed limit "500" (500,000 bytes a second) with two running tasks, headless, for 60 s:
// what the program achieves once the first 10 s have passed.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <vector>

#include "headless_album.h"
#include "maker_service_fixture.h"
#include "sparse_media.h"

namespace {

constexpr qint64 kLimit = 500000;
// The limit is steered from measured speeds, so the first moments run unbounded: files large
// enough that neither task ends within the run.
constexpr qint64 kFileSize = qint64{2} << 30;
constexpr int kSeconds = 60;
constexpr int kSettle = 10;
// Index of "500" in the program's speed-limit list.
constexpr char kLimitIndex[] = "7";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  integration::MakerService service;
  const QStringList paths = {"/limit/1.flv", "/limit/2.flv"};
  for (const QString& path : paths) {
    if (!bench::WriteSparseFlv(service.MediaFolder() + path, kFileSize)) {
      std::fprintf(stderr, "cannot lay out the files\n");
      return 1;
    }
  }
  const bench::HeadlessAlbum album(service, paths);
  album.SetDownloadSetting("maxthread", "2");
  album.SetDownloadSetting("speedlimitid", kLimitIndex);

  QProcess program;
  album.Start(program);
  // Seconds are counted from the first byte on disk, once start-up is over.
  QElapsedTimer wall;
  while (album.MediaBytes() == 0 && program.state() != QProcess::NotRunning)
    program.waitForFinished(10);
  wall.start();
  std::vector<qint64> bytesAt;  // bytes on disk at each whole second
  while (static_cast<int>(bytesAt.size()) <= kSeconds && program.state() != QProcess::NotRunning) {
    if (wall.elapsed() >= static_cast<qint64>(bytesAt.size()) * 1000)
      bytesAt.push_back(album.MediaBytes());
    program.waitForFinished(5);
  }
  const bool ranThrough = program.state() != QProcess::NotRunning;
  program.terminate();
  if (!program.waitForFinished(10000)) program.kill();
  program.waitForFinished(-1);
  if (!ranThrough || static_cast<int>(bytesAt.size()) <= kSeconds) {
    std::fprintf(stderr, "the program ended before %d s:\n%s", kSeconds,
                 program.readAll().constData());
    return 1;
  }

  std::printf("limit %lld bytes/s, 2 tasks, %d s from the first byte\n", kLimit, kSeconds);
  std::printf("first %2d s: %lld bytes\n", kSettle, bytesAt[kSettle]);
  for (int from = kSettle; from < kSeconds; from += 10)
    std::printf("%2d-%2d s: %9.0f bytes/s\n", from, from + 10,
                static_cast<double>(bytesAt[from + 10] - bytesAt[from]) / 10);
  const double rate =
      static_cast<double>(bytesAt[kSeconds] - bytesAt[kSettle]) / (kSeconds - kSettle);
  std::printf(
      "after the first %d s: %.0f bytes/s, ratio to the limit %.3f (reported, not a goal)\n",
      kSettle, rate, rate / static_cast<double>(kLimit));
  return 0;
}
