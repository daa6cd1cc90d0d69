#include "postproc/media_duration.h"

#include <QFile>
#include <QtEndian>

namespace postproc {
namespace {

constexpr qint64 kFlvFirstTag = 13;  // the file header and PreviousTagSize0
constexpr qint64 kFlvTagHeader = 11;
constexpr int kMostTopLevelBoxes = 4096;  // a file of more is no MP4 a joiner wrote

std::optional<QByteArray> ReadAt(QFile& file, qint64 offset, qint64 length) {
  if (offset < 0 || !file.seek(offset)) return std::nullopt;
  QByteArray bytes = file.read(length);
  if (bytes.size() != length) return std::nullopt;
  return bytes;
}

// Timestamp of the tag whose header starts at `offset`: 24 bits and 8 extended bits above them.
std::optional<qint64> FlvTimestampAt(QFile& file, qint64 offset) {
  const std::optional<QByteArray> head = ReadAt(file, offset, kFlvTagHeader);
  if (!head) return std::nullopt;
  const auto* p = reinterpret_cast<const uchar*>(head->constData());
  return qint64{p[4]} << 16 | qint64{p[5]} << 8 | qint64{p[6]} | qint64{p[7]} << 24;
}

std::optional<qint64> FlvDuration(QFile& file) {
  // The file ends with the size of its last tag: no walk over the tags is needed.
  const std::optional<QByteArray> tail = ReadAt(file, file.size() - 4, 4);
  if (!tail) return std::nullopt;
  const qint64 lastTagSize = qFromBigEndian<quint32>(tail->constData());
  const qint64 lastTag = file.size() - 4 - lastTagSize;
  if (lastTagSize < kFlvTagHeader || lastTag < kFlvFirstTag) return std::nullopt;
  const std::optional<qint64> first = FlvTimestampAt(file, kFlvFirstTag);
  const std::optional<qint64> last = FlvTimestampAt(file, lastTag);
  if (!first || !last || *last < *first) return std::nullopt;
  return *last - *first;
}

// The payload offset and size of the first box of `type` among the boxes in [from, to).
std::optional<std::pair<qint64, qint64>> FindBox(QFile& file, qint64 from, qint64 to,
                                                 const QByteArray& type) {
  qint64 at = from;
  for (int boxes = 0; at + 8 <= to && boxes < kMostTopLevelBoxes; ++boxes) {
    const std::optional<QByteArray> head = ReadAt(file, at, 8);
    if (!head) return std::nullopt;
    qint64 size = qFromBigEndian<quint32>(head->constData());
    qint64 headerSize = 8;
    if (size == 1) {
      const std::optional<QByteArray> large = ReadAt(file, at + 8, 8);
      if (!large) return std::nullopt;
      size = static_cast<qint64>(qFromBigEndian<quint64>(large->constData()));
      headerSize = 16;
    } else if (size == 0) {
      size = to - at;  // to the end
    }
    if (size < headerSize || size > to - at) return std::nullopt;
    if (head->mid(4, 4) == type) return std::pair{at + headerSize, size - headerSize};
    at += size;
  }
  return std::nullopt;
}

std::optional<qint64> Mp4Duration(QFile& file) {
  const auto moov = FindBox(file, 0, file.size(), "moov");
  if (!moov) return std::nullopt;
  const auto mvhd = FindBox(file, moov->first, moov->first + moov->second, "mvhd");
  if (!mvhd || mvhd->second < 20) return std::nullopt;
  const std::optional<QByteArray> header = ReadAt(file, mvhd->first, std::min<qint64>(mvhd->second, 32));
  if (!header) return std::nullopt;
  const bool wide = header->at(0) == 1;  // version 1: 64-bit times
  if (wide && header->size() < 32) return std::nullopt;
  const qint64 scale = qFromBigEndian<quint32>(header->constData() + (wide ? 20 : 12));
  const quint64 units = wide ? qFromBigEndian<quint64>(header->constData() + 24)
                             : qFromBigEndian<quint32>(header->constData() + 16);
  // Zero or an unknown length (all ones) says nothing.
  if (scale <= 0 || units == 0 || units == (wide ? ~quint64{0} : quint64{0xFFFFFFFF}))
    return std::nullopt;
  const quint64 perSecond = static_cast<quint64>(scale);
  if (units / perSecond > quint64{1} << 40) return std::nullopt;
  return static_cast<qint64>(units / perSecond * 1000 + units % perSecond * 1000 / perSecond);
}

}  // namespace

std::optional<qint64> MediaDurationMs(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray head = file.read(8);
  if (head.startsWith("FLV")) return FlvDuration(file);
  if (head.mid(4, 4) == "ftyp") return Mp4Duration(file);
  return std::nullopt;
}

}  // namespace postproc
