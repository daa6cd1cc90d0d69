#include "platform/shell_open.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

#include "platform/process_runner.h"

namespace platform {
namespace {

QString Quoted(const QString& text) {
  QString escaped = text;
  escaped.replace('"', "\\\"");
  return '"' + escaped + '"';
}

}  // namespace

bool ShellOpen(const QString& target) {
  return RunAndWait("xdg-open " + Quoted(target)) == 0;
}

bool ShowInFileManager(const QString& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    if (bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage) return true;
  }
  return ShellOpen(QFileInfo(path).absolutePath());
}

TNative::TNative(QString target, QString mode)
    : target_(std::move(target)), mode_(std::move(mode)) {
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TNative::Open(const QString& target, const QString& mode) {
  (new TNative(target, mode))->start();
}

void TNative::run() {
  if (mode_ == "path") ShowInFileManager(target_);
  else ShellOpen(target_);
}

}  // namespace platform
