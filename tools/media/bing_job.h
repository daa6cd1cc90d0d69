#pragma once

#include <QObject>
#include <QThread>
#include <memory>
#include <stop_token>

#include "bing_selection.h"

namespace bing {

// One join of a plan through the media library. Its signals come from the thread doing the work:
// any number of progressed, then exactly one of done, cancelled or failed.
class Job : public QObject {
  Q_OBJECT
 public:
  explicit Job(Plan plan);
  // Cancels a join still running and waits for its thread.
  ~Job() override;

  // Runs the join once, on a thread of its own.
  void Start();
  // Runs the join on the calling thread.
  void Run();
  // From any thread: the join stops at its next progress report and its temporary is removed.
  void Cancel();

 signals:
  void progressed(int percent);
  void done();
  void cancelled();
  void failed(const QString& error);

 private:
  const Plan plan_;
  std::stop_source stop_;
  std::unique_ptr<QThread> thread_;
};

}  // namespace bing
