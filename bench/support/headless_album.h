#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "maker_service_fixture.h"

namespace bench {

// An album of one-segment clips served by the maker's service, and a home of its own in which
// the program runs it headless, as its program copy in the album folder (as scripts/demo does).
class HeadlessAlbum {
 public:
  // The records are the files at `mediaPaths` under the service's media folder.
  HeadlessAlbum(const integration::MakerService& service, const QStringList& mediaPaths);

  // The clip id of record `index` (from 0): its files' names begin with it and a dot.
  static int ClipId(int index) { return 8001 + index; }
  // A key of [downloadset] in the settings file the program reads at start.
  void SetDownloadSetting(const QString& key, const QString& value) const;
  QString AlbumFolder() const;
  // Bytes of media in the album folder, finished or still in their temporary files.
  qint64 MediaBytes() const;
  void Start(QProcess& program) const;

 private:
  QString Home() const { return home_.path() + "/"; }

  QTemporaryDir home_;
};

}  // namespace bench
