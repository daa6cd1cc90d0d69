#pragma once

#include <QString>
#include <QThread>
#include <functional>

namespace components {

// The update check: ten seconds after start-up, once, on its own thread. It renews the update
// list from the update server and, when an installed program's version is not the listed one,
// offers the upgrade program. It deletes itself when done.
class Tupdate : public QThread {
  Q_OBJECT
 public:
  struct Setup {
    QString installFolder;  // ends with "/"
    QString updateBase;     // the update server
  };
  // Asks the user a Yes/No question on the window's thread; true for Yes.
  using Ask = std::function<bool(const QString& text)>;
  // Hands a program to the desktop to start.
  using Open = std::function<void(const QString& path)>;

  Tupdate(Setup setup, Ask ask, Open open);

  // The check itself, on the calling thread (the thread's run, and tests).
  void Check();

 protected:
  void run() override { Check(); }

 private:
  const Setup setup_;
  const Ask ask_;
  const Open open_;
};

}  // namespace components
