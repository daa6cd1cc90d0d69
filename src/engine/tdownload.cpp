#include "engine/tdownload.h"

namespace engine {

TDownload::TDownload(tasks::Rmusic& task, const QByteArray& noResume, const QByteArray& referer,
                     qint32, const QByteArray& currentUrl, const QString& fileBase,
                     tasks::Locked<tasks::AddressLines>& altAddresses,
                     tasks::Locked<tasks::AddressLines>& addresses, WorkerEnvironment environment)
    : FTaskIndex(task.Id),
      run_(task, noResume, referer, currentUrl, fileBase, altAddresses, addresses,
           std::move(environment)) {
  task.WorkerAttached = tasks::kFlagSet;
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

// The run's end has cleared the task's flags; by now a later worker may own them again.
TDownload::~TDownload() { std::lock_guard ended(runEnded_); }

void TDownload::run() {
  std::lock_guard ended(runEnded_);
  run_.Execute();
}

}  // namespace engine
