#pragma once

#include <QThread>
#include <mutex>

#include "engine/run/download_run.h"
#include "tasks/locked.h"

namespace engine {

// The worker thread of one task. Created by the dispatcher, given its label, started; it deletes
// itself on its owner's thread once its run has ended.
class TDownload : public QThread {
  Q_OBJECT

 public:
  // `workerParam` is carried for the dispatcher and not used. The address lists are the task's
  // own, edited in place.
  TDownload(tasks::Rmusic& task, const QByteArray& noResume, const QByteArray& referer,
            qint32 workerParam, const QByteArray& currentUrl, const QString& fileBase,
            tasks::Locked<tasks::AddressLines>& altAddresses,
            tasks::Locked<tasks::AddressLines>& addresses, WorkerEnvironment environment);
  ~TDownload() override;

  void SetLabel(const QString& label) { run_.FLabel = label; }
  const qint32 FTaskIndex;

 protected:
  void run() override;

 private:
  // Qt's own locks are invisible to ThreadSanitizer; this one orders the run's writes before the
  // destructor on the owner's thread.
  std::mutex runEnded_;
  DownloadRun run_;
};

}  // namespace engine
