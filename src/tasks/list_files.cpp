/*
 * Reads and writes the album folder's two list files: the list state, with one line per task row
 * for its check mark and known size, and the delete list of task ids. Each file is decoded to text
 * and then cut into lines by SplitLines. The list state is decoded by its byte-order mark and
 * saved as UTF-16 little-endian through QSaveFile. The delete list is read and written as 8-bit
 * code page text, and a DeleteList keeps its lines in memory between Read, Append and Save.
 */
#include "tasks/list_files.h"

#include <QFile>
#include <QSaveFile>

#include "platform/locale_codepage.h"
#include "tasks/task_list_model.h"
#include "tasks/task_table.h"

namespace tasks {
namespace {

QString FromUtf16(const QByteArray& bytes, bool bigEndian) {
  // One character per pair of bytes, so an odd trailing byte is dropped: 5 bytes give 2
  // characters.
  QString text(bytes.size() / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    // bigEndian picks which byte of each pair is the high one. The pair 0x00 0x41 read big-endian
    // gives hi 0 and lo 0x41, which is U+0041.
    const auto hi = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
    const auto lo = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
    text[i] = QChar(static_cast<char16_t>((hi << 8) | lo));
  }
  return text;
}

std::optional<QByteArray> ReadWhole(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

}  // namespace

QStringList SplitLines(const QString& text) {
  QString normalised = text;
  // CR LF is replaced first so it becomes one break. Replacing lone CR first would turn it into
  // two breaks and add an empty line.
  normalised.replace("\r\n", "\n").replace('\r', '\n');
  QStringList lines = normalised.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString DecodeListText(const QByteArray& bytes) {
  // Each mark is cut off with mid before decoding, so it never shows up as a character in the
  // text.
  if (bytes.startsWith("\xFF\xFE")) return FromUtf16(bytes.mid(2), false);
  if (bytes.startsWith("\xFE\xFF")) return FromUtf16(bytes.mid(2), true);
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  return platform::FromAnsi(bytes);
}

bool SaveListState(const TaskListModel& list, const TaskTable& table, const QString& albumFolder) {
  QString text;
  for (int row = 0; row < list.RowCount(); ++row) {
    const qint64 total = table[list.TaskIdOfRow(row)].TotalSize;
    text += (!list.Row(row).checked ? QString(" ") : total > 0 ? QString::number(total) : "-1");
    text += "\r\n";
  }
  QByteArray bytes("\xFF\xFE");
  // Each UTF-16 unit is written low byte first, which matches the FF FE mark at the start.
  for (const QChar c : text) bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  QSaveFile file(albumFolder + kListStateFile);
  // Short-circuit order means commit runs only after a full write. A failed open or a short write
  // returns false and leaves the old file as it was.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

std::optional<QStringList> ReadListState(const QString& albumFolder) {
  const auto bytes = ReadWhole(albumFolder + kListStateFile);
  if (!bytes) return std::nullopt;
  return SplitLines(DecodeListText(*bytes));
}

DeleteList DeleteList::Read(const QString& albumFolder) {
  DeleteList list;
  if (const auto bytes = ReadWhole(albumFolder + kDeleteListFile))
    list.lines_ = SplitLines(platform::FromAnsi(*bytes));
  return list;
}

bool DeleteList::Contains(qint32 id) const {
  const QString wanted = QString::number(id);
  // Lines are trimmed, so " 12" and "12 " both match id 12. A line that is not a number never
  // matches.
  for (const QString& line : lines_)
    if (line.trimmed() == wanted) return true;
  return false;
}

void DeleteList::Append(qint32 id) { lines_ << QString::number(id); }

bool DeleteList::Save(const QString& albumFolder) const {
  QSaveFile file(albumFolder + kDeleteListFile);
  if (!file.open(QIODevice::WriteOnly)) return false;
  for (const QString& line : lines_) file.write(platform::ToAnsi(line) + "\r\n");
  return file.commit();
}

}  // namespace tasks
