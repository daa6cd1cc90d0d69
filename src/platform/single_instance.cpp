#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace platform {
namespace {

constexpr int kAskTimeoutMs = 1000;
constexpr qint64 kLongestMessage = 64 * 1024;

}  // namespace

SingleInstance::SingleInstance(QString folder) : folder_(std::move(folder)) {
  if (folder_.isEmpty())
    folder_ = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder_.isEmpty()) folder_ = QDir::tempPath();
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* caller = server_.nextPendingConnection()) {
      // The message is whole once the caller hangs up; anyone of this user may call, so it is
      // bounded.
      caller->setReadBufferSize(kLongestMessage);
      connect(caller, &QLocalSocket::disconnected, this, [this, caller] {
        emit Asked(caller->readAll().left(kLongestMessage));
        caller->deleteLater();
      });
    }
  });
}

SingleInstance::~SingleInstance() { Release(); }

QString SingleInstance::PathFor(const QString& name, const char* suffix) const {
  // Names come from outside (an album's id): hashed, they are always plain file names.
  const QByteArray hashed =
      QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  return folder_ + "/tesra-" + QString::fromLatin1(hashed) + suffix;
}

bool SingleInstance::Claim(const QString& name, const QByteArray& message) {
  if (Holds()) return name == name_;
  QDir().mkpath(folder_);
  const QByteArray lockPath = QFile::encodeName(PathFor(name, ".lock"));
  const int fd = open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Without a lock file nobody can tell who runs: running twice beats not running at all.
    qWarning("%s", qPrintable("无法在此创建锁文件,不检查重复运行: " + PathFor(name, ".lock")));
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lockFd_ = fd;
    name_ = name;
    // A socket left by a program that died is ours to replace: we hold the lock.
    QLocalServer::removeServer(PathFor(name, ".socket"));
    server_.listen(PathFor(name, ".socket"));
    return true;
  }
  close(fd);
  QLocalSocket holder;
  holder.connectToServer(PathFor(name, ".socket"));
  if (holder.waitForConnected(kAskTimeoutMs)) {
    holder.write(message.left(kLongestMessage));
    holder.waitForBytesWritten(kAskTimeoutMs);
    holder.disconnectFromServer();
  }
  return false;
}

void SingleInstance::Release() {
  if (!Holds()) return;
  server_.close();
  close(lockFd_);
  lockFd_ = -1;
  name_.clear();
}

}  // namespace platform
