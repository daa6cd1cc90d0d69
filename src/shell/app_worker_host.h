#pragma once

#include <functional>

#include "engine/run/worker_host.h"
#include "shell/session.h"

namespace app {

// Where workers' messages land on the UI thread: the log pane, the sound, the tray balloon.
class AppWorkerHost : public engine::WorkerHost {
  Q_OBJECT
 public:
  explicit AppWorkerHost(Session& session);

  void AddLogRow(int level, const QString& message) override;
  void PlaySuccessSound() override;
  void ShowDiskFullBalloon() override;

  // How a balloon reaches the user (the tray icon, or the log pane without one).
  std::function<void(const QString& title, const QString& text)> showBalloon;

 private:
  Session& session_;
};

}  // namespace app
