// Five tasks of 200 MiB run by the program headless through its dispatcher, against aria2c -j5
// and against five curl processes in parallel, all fetching the same files from the same local
// maker's service in the same run.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "cpu_time.h"
#include "peak_memory.h"
#include "headless_album.h"
#include "maker_service_fixture.h"
#include "sparse_media.h"

namespace {

// Each task fetches one file of this size, so every runner moves the same total.
constexpr int kTasks = 5;
// 200 MiB is 209,715,200 bytes, and the five files come to 1,048,576,000 bytes.
constexpr qint64 kFileSize = qint64{200} << 20;
constexpr qint64 kTotal = kTasks * kFileSize;

struct Measure {
  double seconds = 0;
  double cpu = 0;
  bool complete = false;
  // Decimal megabytes over wall time: the 1,048,576,000 bytes in 2 s give about 524.3 MB/s. Every
  // row uses kTotal whatever it fetched, so a run that did not complete still shows a rate.
  double MBps() const { return static_cast<double>(kTotal) / 1e6 / seconds; }
};

// Runs `commands` in parallel and waits for all of them.
Measure RunProcesses(const std::vector<std::pair<QString, QStringList>>& commands) {
  // RUSAGE_CHILDREN counts only children already waited for, so the difference covers just the
  // processes reaped below.
  const double cpuBefore = bench::CpuSeconds(RUSAGE_CHILDREN);
  QElapsedTimer wall;
  wall.start();
  std::vector<std::unique_ptr<QProcess>> processes;
  for (const auto& [program, arguments] : commands) {
    processes.push_back(std::make_unique<QProcess>());
    processes.back()->start(program, arguments);
  }
  // A run counts as complete only if every process ends with exit code 0.
  Measure m{.complete = true};
  for (auto& process : processes)
    m.complete = process->waitForFinished(-1) && process->exitCode() == 0 && m.complete;
  m.seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
  m.cpu = bench::CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
  return m;
}

qint64 BytesIn(const QString& folder) {
  qint64 bytes = 0;
  for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) bytes += file.size();
  return bytes;
}

Measure RunCurls(const QStringList& urls, const QString& folder) {
  std::vector<std::pair<QString, QStringList>> commands;
  for (int i = 0; i < urls.size(); ++i)
    commands.push_back({"curl", {"-s", "-o", folder + QString("/%1.flv").arg(i), urls[i]}});
  Measure m = RunProcesses(commands);
  // The exit code alone is not enough: the files in the folder must add up to exactly kTotal
  // bytes.
  m.complete = m.complete && BytesIn(folder) == kTotal;
  return m;
}

// One aria2c process gets every URL from a list file, with -j5 allowing five downloads at once.
Measure RunAria2(const QStringList& urls, const QString& folder) {
  QFile list(folder + "/urls.txt");
  list.open(QIODevice::WriteOnly);
  list.write((urls.join('\n') + '\n').toUtf8());
  list.close();
  // Output goes to a subfolder, so the urls.txt written beside it does not count toward BytesIn.
  Measure m = RunProcesses(
      {{"aria2c",
        {"-j5", "-q", "--file-allocation=none", "-d", folder + "/out", "-i", list.fileName()}}});
  m.complete = m.complete && BytesIn(folder + "/out") == kTotal;
  return m;
}

// The whole run of the program, the window from its first byte on disk to its last, its peak
// resident memory and the time from its launch to its first request to the service.
struct ProgramMeasure {
  Measure run;
  Measure transfer;
  qint64 peakKiB = 0;
  double firstRequestMs = -1;
};

ProgramMeasure RunProgram(const integration::MakerService& service, const QStringList& paths) {
  const bench::HeadlessAlbum album(service, paths);
  album.SetDownloadSetting("maxthread", QString::number(kTasks));
  // The service's request log already holds the curl and aria2c requests, so only requests past
  // this count belong to the program.
  const qsizetype requestsBefore = service.Requests().size();  // the peers' run before
  const double cpuBefore = bench::CpuSeconds(RUSAGE_CHILDREN);
  QElapsedTimer wall;
  wall.start();
  QProcess program;
  album.Start(program);
  std::optional<qint64> firstByte, lastByte;
  ProgramMeasure m;
  // Polls about every 10 ms until the program exits, so the peak memory, the first request and the
  // byte times can each be late by up to one poll.
  while (!program.waitForFinished(10)) {
    m.peakKiB = std::max(m.peakKiB, bench::PeakKiB(program.processId()));
    // firstRequestMs stays -1 if no new request is seen before the program exits.
    if (m.firstRequestMs < 0 && service.Requests().size() > requestsBefore)
      m.firstRequestMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    const qint64 bytes = album.MediaBytes();
    if (!firstByte && bytes > 0) firstByte = wall.nsecsElapsed();
    // The last byte is taken as the first poll at which the album holds all kTotal bytes.
    if (!lastByte && bytes >= kTotal) lastByte = wall.nsecsElapsed();
  }
  m.run.seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
  m.run.cpu = bench::CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
  m.run.complete = program.exitCode() == 0 && album.MediaBytes() == kTotal;
  // On failure, whatever output of the program is still unread goes to stderr.
  if (!m.run.complete) std::fprintf(stderr, "%s", program.readAll().constData());
  m.transfer = m.run;
  // Only the wall time is narrowed to the byte window; the CPU time stays that of the whole run.
  // If either end was never seen, the window equals the whole run.
  if (firstByte && lastByte) m.transfer.seconds = static_cast<double>(*lastByte - *firstByte) / 1e9;
  return m;
}

void PrintRow(const char* name, const Measure& m, const Measure& curl) {
  // Both ratios divide by the curl row, so that row always shows 1.000.
  std::printf("%-28s %9.1f %8.2f %8.2f %12.3f %10.3f\n", name, m.MBps(), m.cpu, m.seconds,
              m.MBps() / curl.MBps(), m.cpu / curl.cpu);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  integration::MakerService service;
  QStringList paths, urls;
  for (int i = 0; i < kTasks; ++i) {
    paths << QString("/bench/%1.flv").arg(i + 1);
    // Names run from 1.flv to 5.flv, and the same paths give the program's records and the peers'
    // URLs.
    if (!bench::WriteSparseFlv(service.MediaFolder() + paths.back(), kFileSize)) {
      std::fprintf(stderr, "cannot lay out the files\n");
      return 1;
    }
    urls << service.Url(paths.back());
  }
  const bool haveAria2 = !QStandardPaths::findExecutable("aria2c").isEmpty();

  std::optional<Measure> curl, aria2;
  {
    // Each runner gets its own temporary folder, which is removed when its block ends, so the
    // downloaded files do not pile up on disk.
    QTemporaryDir out;
    curl = RunCurls(urls, out.path());
  }
  if (haveAria2) {
    QTemporaryDir out;
    aria2 = RunAria2(urls, out.path());
  }
  // Runs last, after the peers, so its first request is found against the request count they leave
  // behind.
  const ProgramMeasure program = RunProgram(service, paths);

  std::printf("%d files of %lld MiB, %.0f MB in all\n", kTasks, kFileSize >> 20,
              static_cast<double>(kTotal) / 1e6);
  std::printf("%-28s %9s %8s %8s %12s %10s\n", "", "MB/s", "CPU s", "wall s", "MB/s / curl",
              "CPU / curl");
  PrintRow("5 x curl", *curl, *curl);
  if (aria2) PrintRow("aria2c -j5", *aria2, *curl);
  PrintRow("program, whole run", program.run, *curl);
  PrintRow("program, first to last byte", program.transfer, *curl);
  std::printf("goal: program throughput >= 0.9 of the five curl processes\n");
  std::printf("program peak resident memory, five tasks running: %.1f MiB  (goal <= 48 MiB)\n",
              static_cast<double>(program.peakKiB) / 1024.0);
  std::printf("program launch to its first request to the service: %.0f ms  (goal: no later than an older build, run with TESRA_BENCH_PROGRAM)\n", program.firstRequestMs);
  if (!haveAria2)
    std::printf(
        "aria2c is missing, so it was left out: install it with "
        "`sudo apt-get install -y aria2`\n");
  if (!curl->complete || (aria2 && !aria2->complete) || !program.run.complete) {
    std::fprintf(stderr, "a download did not complete\n");
    return 1;
  }
  // A run without aria2c exits 1 even when every download completed.
  return haveAria2 ? 0 : 1;
}
