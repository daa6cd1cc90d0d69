#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace platform {

// One running program per album and user: the first to claim an album holds a lock file for it
// and listens beside it; a later claim fails and asks the holder to come to the front.
class AlbumInstance : public QObject {
  Q_OBJECT
 public:
  // `folder` holds the lock files and sockets; the default is the user's runtime folder.
  explicit AlbumInstance(QString folder = {});
  ~AlbumInstance() override;
  AlbumInstance(const AlbumInstance&) = delete;
  AlbumInstance& operator=(const AlbumInstance&) = delete;

  // True when this process now holds `albumId` (or held it already); false when another does,
  // which was asked to show itself.
  bool Claim(const QString& albumId);
  // Lets a program copy that takes over the album claim it; nothing when nothing is held.
  void Release();
  bool Holds() const { return lockFd_ >= 0; }

 signals:
  // Another start of the same album asked for this one.
  void FrontRequested();

 private:
  QString PathFor(const QString& albumId, const char* suffix) const;

  QString folder_;
  QString albumId_;
  int lockFd_ = -1;
  QLocalServer server_;
};

}  // namespace platform
