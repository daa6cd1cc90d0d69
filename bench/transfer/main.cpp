// One task downloading a 1 GiB file from the local maker's service, against curl fetching the
// same file from the same service in the same run.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "cpu_time.h"
#include "maker_service_fixture.h"
#include "platform/locale_codepage.h"
#include "sparse_media.h"
#include "task_in_process.h"
#include "tasks/task_table.h"

namespace {

// 1 GiB is 1073741824 bytes; MBps divides by 1e6, so a 10 s download reports about 107.4 MB/s.
constexpr qint64 kFileSize = qint64{1} << 30;

struct Measure {
  double seconds = 0;
  double cpu = 0;
  double MBps() const { return static_cast<double>(kFileSize) / 1e6 / seconds; }
};

// curl runs as a child process, so its CPU time comes from RUSAGE_CHILDREN, which counts only
// children already waited for; the reading after waitForFinished therefore includes curl.
Measure RunCurl(const QString& url, const QString& output) {
  const double cpuBefore = bench::CpuSeconds(RUSAGE_CHILDREN);
  QElapsedTimer wall;
  wall.start();
  QProcess curl;
  curl.start("/usr/bin/curl", {"-s", "-o", output, url});
  // Waits with no time limit: a curl that never ends stalls the benchmark.
  curl.waitForFinished(-1);
  Measure m;
  m.seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
  m.cpu = bench::CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
  return m;
}

// Builds a one-row task table whose task has the file base "bench" and a single address, the URL
// passed through platform::ToAnsi, then runs it in process. `complete` is set only when the status
// reads 完成 and bench.flv holds exactly kFileSize bytes.
Measure RunWorker(const QString& url, const QString& albumFolder, bool& complete) {
  tasks::TaskTable table;
  tasks::Rmusic& task = table.Append(std::make_unique<tasks::Rmusic>());
  task.FileBase.set("bench");
  task.Addresses.set({platform::ToAnsi(url)});
  const bench::TaskTimes times =
      bench::RunTaskInProcess(task, albumFolder, std::make_shared<engine::LaterBranches>());
  complete = task.Status.get() == QStringLiteral("完成") &&
             QFile(albumFolder + "bench.flv").size() == kFileSize;
  return {times.seconds, times.cpu};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  integration::MakerService service;
  QTemporaryDir out;
  if (!bench::WriteSparseFlv(service.MediaFolder() + "/big.flv", kFileSize) || !out.isValid()) {
    std::fprintf(stderr, "cannot lay out the files\n");
    return 1;
  }
  const QString url = service.Url("/big.flv");

  const Measure curl = RunCurl(url, out.filePath("curl.flv"));
  const bool curlComplete = QFile(out.filePath("curl.flv")).size() == kFileSize;
  // The curl copy is removed before the worker runs, so the two 1 GiB downloads never occupy the
  // disk at the same time.
  QFile::remove(out.filePath("curl.flv"));
  bool workerComplete = false;
  const Measure worker = RunWorker(url, out.path() + "/", workerComplete);

  std::printf("%-8s %10s %10s %8s\n", "", "MB/s", "CPU s", "wall s");
  std::printf("%-8s %10.1f %10.2f %8.2f\n", "curl", curl.MBps(), curl.cpu, curl.seconds);
  std::printf("%-8s %10.1f %10.2f %8.2f\n", "worker", worker.MBps(), worker.cpu, worker.seconds);
  std::printf("throughput ratio (worker / curl): %.3f  (goal >= 0.95)\n",
              worker.MBps() / curl.MBps());
  std::printf("CPU ratio (worker / curl):        %.3f  (goal <= 1.5)\n", worker.cpu / curl.cpu);
  // The table is printed even when a download failed; only the exit status reports the failure.
  if (!curlComplete || !workerComplete) {
    std::fprintf(stderr, "a download did not complete\n");
    return 1;
  }
  return 0;
}
