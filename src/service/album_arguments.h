#pragma once

#include <QString>
#include <QStringList>
#include <variant>

namespace service {

// The answer of an album that came from a file or from addresses, kept in its album folder: the
// program copy beside it reopens the album from there.
inline constexpr char kKeptAnswerFile[] = "album.dxq";
// Such albums have no number at the service; their program copy is "dud000.exe".
inline constexpr char kLocalAlbumId[] = "0";

// What the command line names as the album.
struct AlbumArguments {
  enum class Kind {
    Service,     // by the program copy's name or a link: the service answers for it
    KeptAnswer,  // a program copy beside a kept answer
    AnswerFile,  // an answer file the user gives
    Addresses,   // media addresses the user gives
  };
  Kind kind = Kind::Service;
  QString file;
  QStringList addresses;
};

// The album the arguments name, or the text that says why they name none that can be opened.
std::variant<AlbumArguments, QString> ReadAlbumArguments(const QString& programPath,
                                                         const QStringList& arguments);

}  // namespace service
