#pragma once

#include <QMainWindow>
#include <QTreeView>

#include "app/session.h"
#include "app/shutdown.h"
#include "platform/sleep_inhibitor.h"

namespace app {

// The main window: shows the session's task list and closes the program in order.
class TTntForm1 : public QMainWindow {
  Q_OBJECT
 public:
  TTntForm1(Session& session, ShutdownServices shutdown, QWidget* parent = nullptr);

  // Shows what start-up put into the session's window state.
  void ApplyState();

  QTreeView* ListView1;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Session& session_;
  ShutdownServices shutdown_;
  platform::SleepInhibitor noSuspend_;
  bool closing_ = false;
};

}  // namespace app
