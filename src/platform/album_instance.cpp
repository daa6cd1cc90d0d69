/*
 * Lets one program own an album at a time. The owner holds an flock on a lock file in the runtime
 * or temporary folder and listens on a local socket beside it. A later program that fails to claim
 * the album connects to that socket and writes a line, and each connection makes the owner emit
 * FrontRequested. Release closes the server, then the lock.
 */
#include "platform/album_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace platform {
namespace {

// Used for both the connect and the write, so a refused Claim waits at most about two seconds.
constexpr int kAskTimeoutMs = 1000;

}  // namespace

AlbumInstance::AlbumInstance(QString folder) : folder_(std::move(folder)) {
  if (folder_.isEmpty())
    folder_ = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder_.isEmpty()) folder_ = QDir::tempPath();
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    // Every pending connection emits once, whatever it writes.
    while (QLocalSocket* caller = server_.nextPendingConnection()) {
      connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
      emit FrontRequested();
    }
  });
}

AlbumInstance::~AlbumInstance() { Release(); }

QString AlbumInstance::PathFor(const QString& albumId, const char* suffix) const {
  // The id is the service's or a file's name for the album: hashed, it is always a plain name.
  const QByteArray name =
      QCryptographicHash::hash(albumId.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  // The name is the first 16 hex digits of the SHA-1 of the id, followed by the suffix.
  return folder_ + "/tesra-album-" + QString::fromLatin1(name) + suffix;
}

bool AlbumInstance::Claim(const QString& albumId) {
  // While a claim is held, only the same album counts as claimed.
  if (Holds()) return albumId == albumId_;
  const QByteArray lockPath = QFile::encodeName(PathFor(albumId, ".lock"));
  const int fd = open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Closing the descriptor, by Release or at exit, frees the lock for the next program.
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lockFd_ = fd;
    albumId_ = albumId;
    // A socket left by a program that died is ours to replace: we hold the lock.
    QLocalServer::removeServer(PathFor(albumId, ".socket"));
    server_.listen(PathFor(albumId, ".socket"));
    return true;
  }
  if (fd >= 0) close(fd);
  QLocalSocket holder;
  holder.connectToServer(PathFor(albumId, ".socket"));
  if (holder.waitForConnected(kAskTimeoutMs)) {
    holder.write("front\n");
    holder.waitForBytesWritten(kAskTimeoutMs);
    holder.disconnectFromServer();
  }
  return false;
}

void AlbumInstance::Release() {
  if (!Holds()) return;
  server_.close();
  close(lockFd_);
  lockFd_ = -1;
  albumId_.clear();
}

}  // namespace platform
