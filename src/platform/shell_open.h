#pragma once

#include <QString>
#include <QThread>
#include <functional>

namespace platform {

// Hands one target to the desktop on a short-lived thread that frees itself, so the caller never
// waits for the shell. Mode "path": the file manager shows the target selected (falls back to
// opening its folder); any other mode: the target itself is opened (folder, file or web address).
class TNative : public QThread {
  Q_OBJECT
 public:
  // Runs on the application's main thread when the desktop could not open the target.
  using Failed = std::function<void()>;

  TNative(QString target, QString mode, Failed failed);
  // Creates the thread and starts it; it deletes itself when done.
  static void Open(const QString& target, const QString& mode = {}, Failed failed = {});

 protected:
  void run() override;

 private:
  QString target_;
  QString mode_;
  Failed failed_;
};

// Opens one target with the desktop's default handler; false when no handler could start.
bool ShellOpen(const QString& target);
// Shows the file selected in the file manager, else opens its folder.
bool ShowInFileManager(const QString& path);

}  // namespace platform
