// Runs one worker over one address under a file size limit, the way a full disk or a quota stops
// writes: `write_limit_child <address> <album folder> <largest file in bytes>`. The log rows go to
// "log.txt" and the task's status to "status.txt" in the album folder. Exit 0 when the run ended.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QFile>
#include <csignal>
#include <memory>

#include "engine/run/download_run.h"
#include "platform/clock.h"
#include "tasks/task_table.h"

namespace {

class FileHost : public engine::WorkerHost {
 public:
  explicit FileHost(const QString& path) : log_(path) { log_.open(QIODevice::WriteOnly); }
  void AddLogRow(int level, const QString& message) override {
    log_.write(QByteArray::number(level) + ' ' + message.toUtf8() + '\n');
  }
  void PlaySuccessSound() override {}
  void ShowDiskFullBalloon() override {}

 private:
  QFile log_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  // As the program does: a refused write is an error, not the end of the process.
  std::signal(SIGXFSZ, SIG_IGN);
  const rlim_t limit = std::strtoull(argv[3], nullptr, 10);
  const rlimit fileSize{limit, limit};
  if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 2;

  QCoreApplication app(argc, argv);
  platform::ManualClock clock;  // the waits between tries pass at once
  platform::SetAppClock(&clock);
  const QString album = QString::fromLocal8Bit(argv[2]);
  tasks::TaskTable table;
  tasks::Rmusic& task = table.Append(std::make_unique<tasks::Rmusic>());
  task.FileBase.set(QStringLiteral("clip"));
  task.Addresses.set({QByteArray(argv[1])});
  FileHost host(album + "/log.txt");
  engine::SharedControls controls;
  engine::EngineSettings settings;
  settings.albumFolder = album + '/';
  settings.serviceDomain = "127.0.0.1";
  engine::DownloadRun run(task, {}, {}, {}, task.FileBase.get(), task.AltAddresses, task.Addresses,
                          {settings, controls, host, std::make_shared<engine::LaterBranches>()});
  run.Execute();
  QFile status(album + "/status.txt");
  if (!status.open(QIODevice::WriteOnly)) return 3;
  status.write(task.Status.get().toUtf8());
  return 0;
}
