/*
 * Hands files, folders and addresses to the desktop. ShellOpen runs xdg-open and waits for it;
 * ShowInFileManager asks the file manager over D-Bus to select the item and falls back to opening
 * its folder. TNative runs one of these on its own thread, deletes itself when the thread
 * finishes, and posts the failure callback to the main thread.
 */
#include "platform/shell_open.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

#include "platform/command_line.h"
#include "platform/process_runner.h"

namespace platform {

bool ShellOpen(const QString& target) {
  const std::optional<QString> line = CommandLine("xdg-open").Text(" ").Arg(target).Line();
  // What the desktop opens is the user's now: it stays when this program ends.
  return line && RunAndWait(*line, {}, ChildProcess::Output::Inherited,
                            ChildProcess::Lifetime::LivesOn) == 0;
}

bool ShowInFileManager(const QString& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems");
    // The second argument is the startup id, left empty.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    if (bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage) return true;
  }
  // Opening the parent folder loses the selection but still shows where the file is.
  return ShellOpen(QFileInfo(path).absolutePath());
}

TNative::TNative(QString target, QString mode, Failed failed)
    : target_(std::move(target)), mode_(std::move(mode)), failed_(std::move(failed)) {
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TNative::Open(const QString& target, const QString& mode, Failed failed) {
  (new TNative(target, mode, std::move(failed)))->start();
}

void TNative::run() {
  const bool opened = mode_ == "path" ? ShowInFileManager(target_) : ShellOpen(target_);
  if (!opened && failed_)
    QMetaObject::invokeMethod(QCoreApplication::instance(), failed_, Qt::QueuedConnection);
}

}  // namespace platform
