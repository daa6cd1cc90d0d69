#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <utility>

#include "engine/run/download_run.h"
#include "engine/run/worker_host.h"
#include "engine/tdownload.h"
#include "maker_service_fixture.h"
#include "platform/clock.h"
#include "tasks/task_table.h"

namespace engine_test {

// Stands for the main window: records what workers asked it to show.
class RecordingHost : public engine::WorkerHost {
 public:
  void AddLogRow(int level, const QString& message) override {
    rows.append({level, message});
    if (onRow) onRow(message);
  }
  void PlaySuccessSound() override { ++sounds; }
  void ShowDiskFullBalloon() override { ++balloons; }

  QList<std::pair<int, QString>> rows;
  int sounds = 0;
  int balloons = 0;
  // Runs while the worker waits for its log line to be shown.
  std::function<void(const QString&)> onRow;
};

// Media heads the checks recognise, followed by varied bytes.
QByteArray FlvBytes(int size);
QByteArray Mp4Bytes(int size, const QByteArray& brand);
QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);

inline constexpr char kLabel[] = "第0001段-测试源";

// A folder in which nothing can be created, renamed or deleted, even by root (tests run as root,
// for whom permissions do not hold), for as long as the object lives. `held()` is false where the
// file system has no immutable attribute.
class ImmutableFolder {
 public:
  explicit ImmutableFolder(const QString& path);
  ~ImmutableFolder();
  ImmutableFolder(const ImmutableFolder&) = delete;
  ImmutableFolder& operator=(const ImmutableFolder&) = delete;
  bool held() const { return held_; }

 private:
  QString path_;
  bool held_ = false;
};

// The maker's service, an album folder, the fast clock and one task table.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;

  // A task named "clip" whose only listed address is `url`.
  tasks::Rmusic& NewTask(const QString& url = {});
  QString TargetPath(const char* ext) const;
  engine::WorkerEnvironment Environment();
  std::unique_ptr<engine::DownloadRun> NewRun(tasks::Rmusic& task);
  // A worker thread for the task, as the start tick makes it: labelled, not started.
  engine::TDownload* NewWorker(tasks::Rmusic& task);
  // Runs a worker thread for the task to its end, letting the host's calls run meanwhile, and
  // `meanwhile` between those.
  void RunWorker(tasks::Rmusic& task, const std::function<void()>& meanwhile = {});
  // Runs `work` on a thread of its own while this thread serves the host's calls; `meanwhile`
  // runs between those.
  void RunOnWorkerThread(const std::function<void()>& work,
                         const std::function<void()>& meanwhile = {});
  QList<integration::RecordedRequest> MediaRequests() const;

  integration::MakerService service;
  QTemporaryDir album;
  platform::ManualClock clock;
  RecordingHost host;
  engine::SharedControls controls;
  engine::EngineSettings settings;
  std::shared_ptr<engine::LaterBranches> branches = std::make_shared<engine::LaterBranches>();
  tasks::TaskTable table;
};

}  // namespace engine_test
