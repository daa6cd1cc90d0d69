#include "service/album_arguments.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "service/album_identity.h"
#include "service/local_album.h"

namespace service {
namespace {

using Kind = AlbumArguments::Kind;

bool HasScheme(const QString& argument) {
  static const QRegularExpression kScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
  return kScheme.match(argument).hasMatch();
}

}  // namespace

std::variant<AlbumArguments, QString> ReadAlbumArguments(const QString& programPath,
                                                         const QStringList& arguments) {
  if (arguments.isEmpty()) {
    // Only the copy of a local album reads a kept answer: a service album's copy beside one is
    // still the service's.
    if (AlbumIdOfProgram(programPath) != kLocalAlbumId) return AlbumArguments{};
    return AlbumArguments{Kind::KeptAnswer, QFileInfo(programPath).absolutePath() + "/" + kKeptAnswerFile, {}};
  }
  const QString& first = arguments.first();
  if (first.startsWith("myqorvi:", Qt::CaseInsensitive)) return AlbumArguments{};
  // The album number alone, as the web site's links carry it after the scheme.
  if (!QFileInfo::exists(first) && !HasScheme(first)) {
    bool isNumber = false;
    AlbumIdOfArgument(first).toInt(&isNumber);
    if (isNumber) return AlbumArguments{};
  }
  // A file given to the program as a link ("open with") is the file itself.
  const QUrl firstUrl(first);
  if (arguments.size() == 1 && firstUrl.isLocalFile())
    return AlbumArguments{Kind::AnswerFile, firstUrl.toLocalFile(), {}};
  if (arguments.size() == 1 && (QFileInfo::exists(first) || !HasScheme(first)))
    return AlbumArguments{Kind::AnswerFile, first, {}};
  for (const QString& argument : arguments) {
    if (IsDownloadableAddress(argument)) continue;
    return QFileInfo::exists(argument)
               ? QStringLiteral("专辑文件只能单独打开,不能与地址一起给出: ") + argument
               : UnsupportedAddress(argument);
  }
  return AlbumArguments{Kind::Addresses, {}, arguments};
}

}  // namespace service
