#pragma once

#include <QString>

// Names the album gives to windows and folders.
namespace app {

// Trimmed; \ / * ? | : " < > ; and # become "_" (after passing through the system code page, so
// characters it lacks become "?" and then "_"). A name that would be empty or only dots gets "_"
// for each character, so the album folder always lies inside the download folder.
QString SanitiseAlbumName(const QString& title);

struct Titles {
  QString trayTip;
  QString caption;
  QString applicationTitle;
};
Titles TitlesFor(const QString& albumName, int localeId);

// Download folder + the album's subfolder + "/": the name itself on Simplified Chinese systems,
// else its one-line Base64 form with "/" turned into "_".
QString AlbumFolderFor(const QString& downloadFolder, const QString& albumName, int localeId);

}  // namespace app
