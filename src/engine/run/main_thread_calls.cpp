// The calls a worker runs on the UI thread, waiting until each has run.
#include "engine/run/download_run.h"

#include "tasks/status_texts.h"

namespace engine {

void DownloadRun::AppendLogLine(const QString& line, int level) {
  // Capturing by reference works here because the worker waits until the lambda has run.
  env.host.RunBlocking([&] {
    if (line.trimmed().isEmpty()) return;
    env.host.AddLogRow(level, line);
    // A blank line records nothing, and it does not mark the task failed either.
    if (level == 1) task.Status.set(tasks::status::kFailed);
  });
}

void DownloadRun::RecordStatusCode() {
  if (!env.settings.recordStatusCodes) return;
  const int code = FStatusCode;
  env.host.RunBlocking([&] { task.LastStatusCode.set(QString::number(code)); });
}

void DownloadRun::PublishProgress() {
  // The fields are copied on the worker thread first, so the UI thread writes a consistent pair.
  const qint64 total = FTotal;
  const qint64 received = FReceived;
  env.host.RunBlocking([&] {
    task.TotalSize = total;
    task.Done = received;
  });
}

void DownloadRun::MarkComplete() {
  const qint64 total = FTotal;
  const qint64 received = FReceived;
  env.host.RunBlocking([&] {
    // For example, 0 of 0 bytes, or 900 of 1000, leaves the status unchanged.
    if (total != received || total <= 0) return;
    task.Status.set(tasks::status::kCompleted);
    if (env.controls.successSound) env.host.PlaySuccessSound();
  });
}

void DownloadRun::DiskFullBalloon() {
  env.host.RunBlocking([&] { env.host.ShowDiskFullBalloon(); });
}

void DownloadRun::Log(const QString& text, int level) {
  // The text is trimmed before the label is prefixed. Whitespace-only text is still logged when
  // the label is not empty.
  AppendLogLine(FLabel + text.trimmed(), level);
}

}  // namespace engine
