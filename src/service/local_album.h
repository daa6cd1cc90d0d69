#pragma once

#include <QByteArray>
#include <QString>
#include <variant>

namespace tasks {
class TaskTable;
}

namespace service {

// An album answer that came from a file or from addresses instead of the service.
struct LocalAlbum {
  QByteArray kept;  // the bytes kept in the album folder, as they came
  QString answer;   // the answer text
  QString name;     // its "<R>" value as the parser reads it
  QString origin;   // where it came from, for the log
};

// A local album, or the text that says why there is none.
using LocalAlbumRead = std::variant<LocalAlbum, QString>;

// Beyond any album a person makes by hand or a script writes; read no further.
inline constexpr qint64 kMostAnswerFileBytes = 16 * 1024 * 1024;
// More tasks than any album holds, and fewer than would exhaust memory and the list.
inline constexpr int kMostLocalTasks = 10000;

// The answer of a file: UTF-8 with or without a byte order mark, else code page 936; refused when
// it is missing, too big, binary, or not an answer whose every task has an address to download.
LocalAlbumRead ReadAnswerFile(const QString& path, const QString& origin);

// Decodes and checks an answer's bytes as ReadAnswerFile does; `source` names them in refusals.
LocalAlbumRead CheckedAnswer(const QByteArray& bytes, const QString& source, const QString& origin);

// The text of an answer's bytes: UTF-8 (a byte order mark dropped) when they are UTF-8, else 936.
QString DecodeAnswer(const QByteArray& bytes);

// A media address the downloader takes: http, https or one of the RTMP schemes, with a host.
bool IsDownloadableAddress(const QString& address);
// The refusal of an address the downloader does not take.
QString UnsupportedAddress(const QString& address);

// Why a parsed album cannot be downloaded (no task, a task without an address, an address the
// downloader does not take); empty when it can.
QString TableFault(const tasks::TaskTable& table);

}  // namespace service
