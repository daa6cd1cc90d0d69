#pragma once

#include <QObject>
#include <QTimer>

namespace app {

// The main window's timers; their work is connected by the parts that own it.
class MainTimers : public QObject {
  Q_OBJECT
 public:
  explicit MainTimers(QObject* parent = nullptr);

  QTimer Timer1;  // start tick, 1000 ms
  QTimer Timer2;  // plan check, 10000 ms
  QTimer Timer3;  // list state save, 60000 ms
  QTimer Timer4;  // failure watch, 9000 ms
  QTimer Timer5;  // refresh tick, 500 ms
  QTimer Timer7;  // merge tick, 10000 ms

  void StartAll();
  void StopAll();
};

}  // namespace app
