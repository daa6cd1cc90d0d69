#include "shell/album_naming.h"

#include "platform/base64_line.h"
#include "platform/locale_codepage.h"
#include "platform/name_fit.h"
#include "shell/version.h"

namespace app {

QString SanitiseAlbumName(const QString& title) {
  QString name = platform::FromAnsi(platform::ToAnsi(title.trimmed()));
  for (QChar& c : name)
    if (QStringView(u"\\/*?|:\"<>;#").contains(c)) c = '_';
  const bool onlyDots = name.count('.') == name.size();
  if (onlyDots) name = QString(std::max<qsizetype>(1, name.size()), '_');
  return name;
}

Titles TitlesFor(const QString& albumName, int localeId) {
  if (platform::IsEnglishLocale(localeId)) return {kEnglishTitle, kEnglishTitle, kEnglishTitle};
  if (localeId == 1028 || localeId == 3076 || localeId == 4100) {
    const QString title =
        platform::FromCodePage(platform::ToAnsi(albumName), 950) + QString(kTitleSuffix);
    return {title, title, title};
  }
  const QString name936 = platform::Form936(albumName);
  return {name936 + kTitleSuffix, name936 + kTitleSuffix, name936 + kAppTitleSuffix};
}

QString AlbumFolderFor(const QString& downloadFolder, const QString& albumName, int localeId) {
  if (localeId == platform::kLocaleSimplifiedChinese)
    return downloadFolder + platform::FitName(albumName) + "/";
  return downloadFolder + platform::FitName(platform::Base64Name(albumName)) + "/";
}

}  // namespace app
