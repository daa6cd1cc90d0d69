/*
 * Walks FLV tags and MP4 boxes by reading only their headers, either to cut a unit that runs past
 * the end of the file or to rewrite FLV timestamps in place. The FLV walks start after the 9-byte
 * file header and its 4-byte first previous-tag-size, then step by each tag's data size plus 15.
 * The MP4 walk steps by each box's declared size. A repair closes its read handle before CutTail
 * reopens the file for writing. The timestamp rebase makes two passes: one to find a base, then
 * one to rewrite stamps.
 */
#include "engine/rtmp/media_repair.h"

#include <QFile>
#include <QtEndian>

namespace engine {
namespace {

constexpr qint64 kFirstFlvTag = 13;
constexpr qint64 kFlvTagOverhead = 15;  // the 11-byte tag header and the 4-byte size after it
constexpr int kTagHeadBytes = 7;        // type, data size, timestamp
constexpr qint64 kSmallestBox = 8;
constexpr qint64 kLargeBoxHead = 16;
// Timestamps at or below this are never changed. This keeps small stamps, such as those of
// metadata or early tags, as they are.
constexpr quint32 kRebaseFloor = 100000;
constexpr int kBaseSearchTags = 15;
constexpr int kBaseCandidateTags = 9;
constexpr char kAudioTag = 8;
constexpr char kVideoTag = 9;

// The value is big-endian: bytes 01 86 A0 read as 100000.
quint32 Read24(const uchar* bytes) { return (quint32(bytes[0]) << 16) | (quint32(bytes[1]) << 8) | bytes[2]; }

void Write24(uchar* bytes, quint32 value) {
  bytes[0] = uchar(value >> 16);
  bytes[1] = uchar(value >> 8);
  bytes[2] = uchar(value);
}

struct TagHead {
  char type = 0;
  quint32 dataSize = 0;
  quint32 timestamp = 0;
};

// The seven bytes are the type, the 24-bit data size and the lower 24 bits of the timestamp. The
// extended timestamp byte is not read.
bool ReadTagHead(QFile& file, qint64 at, TagHead* head) {
  uchar bytes[kTagHeadBytes];
  if (!file.seek(at) || file.read(reinterpret_cast<char*>(bytes), kTagHeadBytes) != kTagHeadBytes)
    return false;
  head->type = static_cast<char>(bytes[0]);
  head->dataSize = Read24(bytes + 1);
  head->timestamp = Read24(bytes + 4);
  return true;
}

}  // namespace

bool CutTail(const QString& path, qint64 n, const RepairLog& log) {
  QFile file(path);
  // The open comes first, so a negative or too-large `n` still needs an openable file before it is
  // refused.
  if (!file.open(QIODevice::ReadWrite) || n < 0 || n > file.size() || !file.resize(file.size() - n)) {
    log(QStringLiteral("修复文件遇到异常..."), 3);
    return false;
  }
  return true;
}

void RepairFlvTail(const QString& path, const RepairLog& log) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    log(QStringLiteral("修复FLV文件遇到异常...请重新启动Vemlor"), 3);
    return;
  }
  const qint64 size = file.size();
  qint64 position = kFirstFlvTag;
  // The walk ends only when a tag ends exactly at the file's end. Any overrun is caught by the
  // check below first.
  while (position != size) {
    TagHead head;
    const bool whole = position < size && ReadTagHead(file, position, &head) &&
                       position + qint64(head.dataSize) + kFlvTagOverhead <= size;
    if (!whole) {
      // The tag at `position` did not arrive whole (or a file shorter than a header): it goes.
      file.close();
      // For example, with size 1000 and a tag at 950 whose data size is 100, 950+100+15 exceeds
      // 1000. 50 bytes are cut, leaving the file at 950.
      if (!CutTail(path, size - std::min(position, size), log))
        log(QStringLiteral("修复FLV文件遇到异常3..."), 3);
      log(QStringLiteral("FLV文件修复完成"), 3);
      return;
    }
    position += qint64(head.dataSize) + kFlvTagOverhead;
  }
  log(QStringLiteral("FLV文件完整,无需修复"), 3);
  log(QStringLiteral("FLV文件修复完成"), 3);
}

void RepairMp4Tail(const QString& path, const RepairLog& log) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    // An unreadable MP4 file is removed without a log line.
    QFile::remove(path);
    return;
  }
  const qint64 size = file.size();
  qint64 position = 0;
  while (position < size) {
    uchar head[kLargeBoxHead] = {};
    qint64 boxSize = -1;
    if (file.seek(position) && file.read(reinterpret_cast<char*>(head), kSmallestBox) == kSmallestBox) {
      boxSize = qFromBigEndian<quint32>(head);
      // Size 1: a 64-bit size follows the type. Size 0 (to the end of the file) or an impossible
      // size would never move the walk on: both count as the box that did not arrive whole.
      if (boxSize == 1)
        boxSize = file.read(reinterpret_cast<char*>(head + kSmallestBox), 8) == 8
                      ? qint64(qFromBigEndian<quint64>(head + kSmallestBox) & 0x7fffffffffffffffULL)
                      : -1;
    }
    // The header length is taken again from the first four bytes. A size field of 1 means a
    // 16-byte header, so a box must be at least as long as its own header.
    const qint64 headSize = qFromBigEndian<quint32>(head) == 1 ? kLargeBoxHead : kSmallestBox;
    if (boxSize < headSize || boxSize > size - position) {
      file.close();
      CutTail(path, size - position, log);
      return;
    }
    position += boxSize;
  }
}

void RebaseFlvTimestamps(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return;
  // Only an FLV file has tags: anything else would be written into at random.
  if (file.read(3) != "FLV") return;
  const qint64 size = file.size();
  quint32 base = 0;
  qint64 position = kFirstFlvTag;
  for (int tag = 0; tag < kBaseSearchTags && position < size; ++tag) {
    TagHead head;
    if (!ReadTagHead(file, position, &head)) return;
    // For example, with base 120000, a stamp of 125000 becomes 5000, a stamp of 110000 becomes 0,
    // and a stamp of 50000 stays as it is.
    if (tag < kBaseCandidateTags && head.type == kVideoTag && head.timestamp > kRebaseFloor) {
      base = head.timestamp;
      break;
    }
    position += qint64(head.dataSize) + kFlvTagOverhead;
  }
  if (base == 0) return;
  for (position = kFirstFlvTag; position < size;) {
    TagHead head;
    if (!ReadTagHead(file, position, &head)) return;
    if ((head.type == kAudioTag || head.type == kVideoTag) && head.timestamp > kRebaseFloor) {
      uchar stamp[3];
      Write24(stamp, head.timestamp >= base ? head.timestamp - base : 0);
      // Offset 4 in the tag is where the 24-bit timestamp starts.
      if (!file.seek(position + 4) || file.write(reinterpret_cast<char*>(stamp), 3) != 3) return;
    }
    position += qint64(head.dataSize) + kFlvTagOverhead;
  }
}

}  // namespace engine
