/*
 * Runs one TDownload worker inside this process and times it by wall clock and by process CPU. The
 * host it uses drops log rows, sounds and balloons. The worker is started, and a local event loop
 * runs until the worker object is destroyed; that is how the end of the task is detected.
 */
#include "task_in_process.h"

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QEventLoop>

#include "cpu_time.h"
#include "engine/tdownload.h"

namespace bench {
namespace {

class QuietHost : public engine::WorkerHost {
 public:
  void AddLogRow(int, const QString&) override {}
  void PlaySuccessSound() override {}
  void ShowDiskFullBalloon() override {}
};

}  // namespace

TaskTimes RunTaskInProcess(tasks::Rmusic& task, const QString& albumFolder,
                           std::shared_ptr<engine::LaterBranches> branches) {
  QuietHost host;
  engine::SharedControls controls;
  engine::EngineSettings settings;
  settings.albumFolder = albumFolder;
  // CPU is read before the worker is built, so its construction counts in the result.
  const double cpuBefore = CpuSeconds(RUSAGE_SELF);
  QElapsedTimer wall;
  wall.start();
  auto* worker = new engine::TDownload(task, {}, {}, 0, {}, task.FileBase.get(), task.AltAddresses,
                                       task.Addresses, {settings, controls, host, std::move(branches)});
  QEventLoop loop;
  QObject::connect(worker, &QObject::destroyed, &loop, &QEventLoop::quit);
  worker->start();
  loop.exec();
  return {static_cast<double>(wall.nsecsElapsed()) / 1e9, CpuSeconds(RUSAGE_SELF) - cpuBefore};
}

}  // namespace bench
