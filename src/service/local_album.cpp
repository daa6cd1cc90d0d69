#include "service/local_album.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>

#include "platform/locale_codepage.h"
#include "service/answer_parser.h"
#include "tasks/album_values.h"
#include "tasks/task_table.h"

namespace service {
namespace {

// Control bytes no text file holds (a tab, line and page breaks and the old end-of-file mark do).
bool LooksBinary(const QByteArray& bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\v' && byte != '\f' &&
            byte != '\r' && byte != 0x1a) ||
           byte == 0x7f;
  });
}

// Why a task cannot be downloaded; empty when every address it holds is one the downloader takes.
QString TaskFault(const tasks::Rmusic& task, qint32 id) {
  const tasks::AddressLines addresses = task.Addresses.get();
  if (addresses.isEmpty())
    return QStringLiteral("第%1个任务没有下载地址(<U>): %2").arg(id + 1).arg(task.Title.get());
  for (const QByteArray& address : addresses + task.AltAddresses.get())
    if (!IsDownloadableAddress(platform::FromAnsi(address)))
      return QStringLiteral("第%1个任务: ").arg(id + 1) + UnsupportedAddress(platform::FromAnsi(address));
  return {};
}

}  // namespace

bool IsDownloadableAddress(const QString& address) {
  static const QStringList kSchemes{"http", "https", "rtmp", "rtmpe", "rtmps", "rtmpt", "rtmpte"};
  const QUrl url(address.trimmed());
  return url.isValid() && kSchemes.contains(url.scheme().toLower()) && !url.host().isEmpty();
}

QString UnsupportedAddress(const QString& address) {
  return QStringLiteral("不支持的地址(只能下载 http、https 和 rtmp 地址): ") + address;
}

QString TableFault(const tasks::TaskTable& table) {
  if (table.Count() == 0) return QStringLiteral("专辑中没有可以下载的任务");
  for (qint32 id = 0; id < table.Count(); ++id)
    if (const QString fault = TaskFault(table[id], id); !fault.isEmpty()) return fault;
  return {};
}

QString DecodeAnswer(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(bytes);
  return utf8.hasError() ? platform::FromCodePage(bytes, 936) : text;
}

LocalAlbumRead CheckedAnswer(const QByteArray& bytes, const QString& source, const QString& origin) {
  if (LooksBinary(bytes)) return QStringLiteral("不是专辑文件(二进制内容): ") + source;
  LocalAlbum album{bytes, DecodeAnswer(bytes), {}, origin};
  if (!album.answer.contains("<R>")) return QStringLiteral("不是专辑文件(没有<R>专辑名): ") + source;
  if (album.answer.count("<$>") > kMostLocalTasks)
    return QStringLiteral("专辑中的任务太多(超过%1个): %2").arg(kMostLocalTasks).arg(source);
  // Read as start-up will, with no segment document fetched: a record that would fetch one has its
  // addresses there.
  tasks::TaskTable table;
  tasks::AlbumValues values;
  bool fetchesSegments = false;
  ParseAnswer(album.answer, table, values, [&fetchesSegments](const QString&, const QString&) {
    fetchesSegments = true;
    return QString();
  });
  if (table.Count() == 0 && !fetchesSegments)
    return QStringLiteral("专辑文件中没有任务记录(<$> … <&>): ") + source;
  // The tasks of a segment document are looked at once start-up has them.
  if (!fetchesSegments)
    if (const QString fault = TableFault(table); !fault.isEmpty()) return fault;
  album.name = values.AlbumName;
  return album;
}

LocalAlbumRead ReadAnswerFile(const QString& path, const QString& origin) {
  const QFileInfo info(path);
  if (!info.exists()) return QStringLiteral("找不到专辑文件: ") + path;
  // A pipe or a device may never end, or never begin.
  if (!info.isFile()) return QStringLiteral("不是专辑文件(不是普通文件): ") + path;
  const QString tooBig = QStringLiteral("专辑文件太大(超过%1MB): %2")
                             .arg(kMostAnswerFileBytes / (1024 * 1024))
                             .arg(path);
  if (info.size() > kMostAnswerFileBytes) return tooBig;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("无法读取专辑文件: %1 (%2)").arg(path, file.errorString());
  // It may have grown since: no more than the bound is read.
  const QByteArray bytes = file.read(kMostAnswerFileBytes + 1);
  if (bytes.size() > kMostAnswerFileBytes) return tooBig;
  return CheckedAnswer(bytes, path, origin);
}

}  // namespace service
