#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

namespace platform {

// One running program per name and user (an album, the browser window): the first to claim a
// name holds a lock file for it and listens beside it; a later claim fails and hands its message
// to the holder.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // `folder` holds the lock files and sockets; the default is the user's runtime folder.
  explicit SingleInstance(QString folder = {});
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process now holds `name` (or held it already, or no lock file can be made
  // where one would be kept: then nothing is held); false when another does, which was handed
  // `message`.
  bool Claim(const QString& name, const QByteArray& message);
  // Lets another process (a program copy that takes the album over) claim the name.
  void Release();
  bool Holds() const { return lockFd_ >= 0; }

 signals:
  // Another claim of the held name handed this over.
  void Asked(const QByteArray& message);

 private:
  QString PathFor(const QString& name, const char* suffix) const;

  QString folder_;
  QString name_;
  int lockFd_ = -1;
  QLocalServer server_;
};

}  // namespace platform
