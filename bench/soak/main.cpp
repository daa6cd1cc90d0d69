// An album of 200 tasks (FLV and MP4 files, HLS playlists with AES-128 segments) downloaded by the
// program headless while the service drops connections, answers 500 and stalls, the program
// killed with SIGKILL at ten random moments and started again until it finishes; against one
// undisturbed run of the same album from the same service in the same run.
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <map>
#include <string>

#include "headless_album.h"
#include "peak_memory.h"
#include "maker_service_fixture.h"
#include "support/aes_encrypt.h"

namespace {

constexpr int kFiles = 180;  // FLV and MP4 alternately
constexpr int kPlaylists = 20;
constexpr int kPlaylistSegments = 10;
constexpr int kFileBytes = 192 * 1024;
constexpr int kSegmentBytes = 32 * 1024;  // whole AES blocks
constexpr int kKills = 10;
constexpr int kLongestRunBeforeKillMs = 2000;
constexpr int kMostRestarts = 30;
constexpr qint64 kMemoryGoalKiB = 100 * 1024;
constexpr qint64 kLongestRunMs = 5 * 60 * 1000;  // a run still going then is ended and counted as hung

QByteArray RandomBytes(int size) {
  QByteArray bytes(size, '\0');
  QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
  return bytes;
}

// What the service serves, and what each record's finished file must hold.
struct SoakMedia {
  QStringList paths;  // each record's address
  QList<QByteArray> expected;
  QStringList served;  // every path the service answers for them, segments and keys included
};

SoakMedia LayOut(const integration::MakerService& service) {
  SoakMedia media;
  const QByteArray flvHead("FLV\x01\x05\x00\x00\x00\x09\x00\x00\x00\x00", 13);
  const QByteArray mp4Head("\x00\x00\x00\x18" "ftypisom\x00\x00\x02\x00" "isomiso2", 24);
  for (int i = 0; i < kFiles; ++i) {
    const bool flv = i % 2 == 0;
    const QByteArray bytes = (flv ? flvHead : mp4Head) + RandomBytes(kFileBytes);
    const QString path = QStringLiteral("soak/%1.%2").arg(i).arg(flv ? "flv" : "mp4");
    service.WriteFile(path, bytes);
    media.paths << "/" + path;
    media.served << "/" + path;
    media.expected << bytes;
  }
  for (int p = 0; p < kPlaylists; ++p) {
    const QByteArray key = RandomBytes(16);
    service.WriteFile(QStringLiteral("soak/hls%1/key.bin").arg(p), key);
    QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\"\n";
    QByteArray plain;
    for (int s = 0; s < kPlaylistSegments; ++s) {
      const QByteArray segment = RandomBytes(kSegmentBytes);
      QByteArray iv(16, '\0');
      iv[15] = static_cast<char>(s);
      const QString path = QStringLiteral("soak/hls%1/%2.ts").arg(p).arg(s);
      service.WriteFile(path, testing_support::AesEncrypt(EVP_aes_128_cbc(), segment, key, iv, true));
      media.served << "/" + path;
      playlist += "#EXTINF:2,\n" + QByteArray::number(s) + ".ts\n";
      plain += segment;
    }
    service.WriteFile(QStringLiteral("soak/hls%1/list.m3u8").arg(p), playlist + "#EXT-X-ENDLIST\n");
    media.paths << QStringLiteral("/soak/hls%1/list.m3u8").arg(p);
    media.served << media.paths.last() << QStringLiteral("/soak/hls%1/key.bin").arg(p);
    media.expected << plain;
  }
  return media;
}

// Some paths of this round break off, answer 500 or stall (a stall costs the worker its silence
// limit); the rest are served as they are.
void Disturb(const integration::MakerService& service, const QStringList& paths) {
  service.Reset();
  auto* random = QRandomGenerator::global();
  for (int n = 0; n < 20; ++n) {
    const std::string path = paths[random->bounded(static_cast<int>(paths.size()))].toStdString();
    switch (random->bounded(5)) {
      case 0:
        service.SetRule(path, {{"status", "500"}});
        break;
      case 1:
        service.SetRule(path, {{"stall_after", std::to_string(random->bounded(kFileBytes))}});
        break;
      default:
        service.SetRule(path, {{"drop_after", std::to_string(random->bounded(kFileBytes))}});
    }
  }
}

qint64 BytesIn(const QString& folder) {
  qint64 bytes = 0;
  for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) bytes += file.size();
  return bytes;
}

// Runs the program until it ends by itself or, with `killAfterMs`, until that long after its
// first byte on disk; its exit status (-1 when killed) and the peak resident memory seen.
struct Run {
  int status = -1;
  qint64 peakKiB = 0;
  bool hung = false;
};
Run RunProgram(const bench::HeadlessAlbum& album, int killAfterMs) {
  QProcess program;
  program.setProcessChannelMode(QProcess::MergedChannels);
  album.Start(program);
  program.waitForStarted();
  Run run;
  const qint64 before = BytesIn(album.AlbumFolder());
  QElapsedTimer sinceBytes;
  QElapsedTimer running;
  running.start();
  while (program.state() != QProcess::NotRunning) {
    if (running.elapsed() > kLongestRunMs) {
      run.hung = true;
      ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
      program.waitForFinished(-1);
      std::fprintf(stderr, "a run hung: %s\n", program.readAll().right(3000).constData());
      return run;
    }
    run.peakKiB = std::max(run.peakKiB, bench::PeakKiB(program.processId()));
    if (!sinceBytes.isValid() && BytesIn(album.AlbumFolder()) != before) sinceBytes.start();
    if (killAfterMs >= 0 && sinceBytes.isValid() && sinceBytes.elapsed() >= killAfterMs) {
      ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
      program.waitForFinished(-1);
      return run;
    }
    program.readAll();  // a full pipe would stop it
    program.waitForFinished(20);
  }
  run.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  return run;
}

// Records whose finished file is not the expected bytes, and files left that no record names.
std::pair<int, int> Check(const bench::HeadlessAlbum& album, const SoakMedia& media) {
  int wrong = 0;
  QStringList named;
  for (int i = 0; i < media.paths.size(); ++i) {
    const QStringList files = QDir(album.AlbumFolder())
                                  .entryList({QStringLiteral("%1.*").arg(bench::HeadlessAlbum::ClipId(i))},
                                             QDir::Files);
    named += files;
    QFile file(album.AlbumFolder() + files.value(0));
    if (files.size() != 1 || !file.open(QIODevice::ReadOnly) || file.readAll() != media.expected[i])
      ++wrong;
  }
  int stray = 0;
  for (const QString& name : QDir(album.AlbumFolder()).entryList(QDir::Files))
    if (!named.contains(name) && !name.endsWith(".dxq") && !name.startsWith("dud00")) ++stray;
  return {wrong, stray};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes: the runs take minutes
  integration::MakerService service;
  const SoakMedia media = LayOut(service);
  std::printf("soak: %lld tasks (%d FLV and MP4 files of %d KiB, %d HLS playlists of %d AES segments)\n",
              static_cast<long long>(media.paths.size()), kFiles, kFileBytes / 1024, kPlaylists,
              kPlaylistSegments);

  bench::HeadlessAlbum calm(service, media.paths);
  calm.SetDownloadSetting("autobing", "0");
  QElapsedTimer wall;
  wall.start();
  const Run undisturbed = RunProgram(calm, -1);
  const double calmSeconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
  const auto [calmWrong, calmStray] = Check(calm, media);
  std::printf("undisturbed: %.1f s, exit %d, peak %lld KiB, wrong %d, stray %d\n", calmSeconds,
              undisturbed.status, static_cast<long long>(undisturbed.peakKiB), calmWrong, calmStray);

  bench::HeadlessAlbum album(service, media.paths);
  album.SetDownloadSetting("autobing", "0");
  qint64 peakKiB = 0;
  int hung = 0;
  int status = -1;
  int runs = 0;
  wall.restart();
  for (int kill = 0; kill < kKills; ++kill, ++runs) {
    Disturb(service, media.served);
    const Run run = RunProgram(album, QRandomGenerator::global()->bounded(kLongestRunBeforeKillMs));
    peakKiB = std::max(peakKiB, run.peakKiB);
    hung += run.hung;
    if (run.status == 0) break;  // finished before its kill came
  }
  // Then the service calms down (a stall held over would only cost each try its silence limit):
  // a task that failed every address is started again by the next run, until all are done.
  service.Reset();
  for (int restart = 0; status != 0 && restart < kMostRestarts; ++restart, ++runs) {
    const Run run = RunProgram(album, -1);
    peakKiB = std::max(peakKiB, run.peakKiB);
    hung += run.hung;
    status = run.status;
    std::printf("run %d: exit %d%s\n", runs + 1, status, run.hung ? " (hung)" : "");
  }
  const double disturbedSeconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
  const auto [wrong, stray] = Check(album, media);
  std::printf("disturbed: %.1f s over %d runs (%d killed), last exit %d\n", disturbedSeconds, runs,
              kKills, status);
  std::printf("files wrong: %d of %lld (goal 0)\n", wrong, static_cast<long long>(media.paths.size()));
  std::printf("stray files: %d (goal 0)\n", stray);
  std::printf("hung runs: %d (goal 0)\n", hung);
  std::printf("peak memory: %lld KiB (goal at most %lld KiB)\n", static_cast<long long>(peakKiB),
              static_cast<long long>(kMemoryGoalKiB));
  std::printf("time ratio (disturbed / undisturbed): %.2f\n", disturbedSeconds / calmSeconds);
  const bool met = status == 0 && wrong == 0 && stray == 0 && hung == 0 && peakKiB <= kMemoryGoalKiB &&
                   calmWrong == 0 && undisturbed.status == 0;
  std::printf("soak goal: %s\n", met ? "met" : "missed");
  return met ? 0 : 1;
}
