#include "shell/main_timers.h"

namespace app {

MainTimers::MainTimers(QObject* parent) : QObject(parent) {
  Timer1.setInterval(1000);
  Timer2.setInterval(10000);
  Timer3.setInterval(60000);
  Timer4.setInterval(9000);
  Timer5.setInterval(500);
  Timer7.setInterval(10000);
}

void MainTimers::StartAll() {
  for (QTimer* timer : {&Timer1, &Timer2, &Timer3, &Timer4, &Timer5, &Timer7}) timer->start();
}

void MainTimers::StopAll() {
  for (QTimer* timer : {&Timer1, &Timer2, &Timer3, &Timer4, &Timer5, &Timer7}) timer->stop();
}

}  // namespace app
