#pragma once

#include <QByteArray>
#include <QString>

namespace tasks {

// The album this process holds; set during start-up.
struct AlbumValues {
  QString AlbumId;
  QString AlbumFormat;
  QString AlbumName;
  QString AlbumType;
  QString AlbumPage;
  QByteArray AlbumQuality;
  QString albumFolder;       // download folder + album subfolder + "/"
  QString plainAlbumFolder;  // download folder + AlbumName + "/"
  bool grouping = false;     // whether the list was last built grouped
};

}  // namespace tasks
