// The repairs of interrupted FLV and MP4 files and the timestamp rebase of FLV segments.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "engine/rtmp/media_repair.h"

namespace {

// 13 bytes long; anything shorter counts as no complete header in the repair cases below.
QByteArray FlvHead() { return QByteArray("FLV\x01\x05\x00\x00\x00\x09\x00\x00\x00\x00", 13); }

// One whole tag: type, data size, timestamp, extension, stream id, data, previous-tag-size.
QByteArray Tag(char type, quint32 timestamp, int dataSize) {
  // The 24-bit size and timestamp are stored big-endian; the timestamp extension byte and the
  // stream id stay zero.
  QByteArray tag(11, '\0');
  tag[0] = type;
  tag[1] = char(dataSize >> 16);
  tag[2] = char(dataSize >> 8);
  tag[3] = char(dataSize);
  tag[4] = char(timestamp >> 16);
  tag[5] = char(timestamp >> 8);
  tag[6] = char(timestamp);
  // The data is filled with type * 3, so the payloads of different tag types differ.
  tag += QByteArray(dataSize, char(type * 3));
  QByteArray previous(4, '\0');
  // The trailing size counts the 11-byte header plus the data, so dataSize 30 gives 41; a whole
  // tag therefore takes dataSize + 15 bytes.
  qToBigEndian<quint32>(quint32(dataSize + 11), previous.data());
  return tag + previous;
}

// Reads only the 24-bit timestamp at bytes 4 to 6 of the tag and ignores the extension byte, which
// is enough because every stamp used here is below 2^24.
quint32 TimestampAt(const QByteArray& file, qsizetype tagStart) {
  const auto* bytes = reinterpret_cast<const uchar*>(file.constData() + tagStart + 4);
  return (quint32(bytes[0]) << 16) | (quint32(bytes[1]) << 8) | bytes[2];
}

// A box of size bytes in total: a 4-byte big-endian size, a 4-character type, then size - 8 filler
// bytes, so size must be at least 8.
QByteArray Box(const char* type, int size) {
  QByteArray box(4, '\0');
  qToBigEndian<quint32>(quint32(size), box.data());
  return box + QByteArray(type, 4) + QByteArray(size - 8, 'x');
}

class MediaRepairTest : public ::testing::Test {
 protected:
  QString Write(const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
  }
  QByteArray Read() const {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }
  engine::RepairLog Log() {
    return [this](const QString& text, int) { logs << text; };
  }

  QTemporaryDir folder;
  // Write opens with WriteOnly, which truncates, so each case in a loop replaces the previous
  // case's file at this same path.
  QString path = folder.path() + "/clip.flv.bc";
  QStringList logs;
};

// A file as the cut left it and what the repair must leave of it.
struct RepairCase {
  const char* name;
  QByteArray file;
  QByteArray expected;
};

TEST_F(MediaRepairTest, AnFlvKeepsItsWholeTagsAndLosesAHalfOne) {
  const QByteArray whole = FlvHead() + Tag(18, 0, 30) + Tag(9, 40, 500) + Tag(8, 41, 200);
  const RepairCase cases[] = {
      {"complete", whole, whole},
      {"cut in a tag's data", whole + Tag(9, 80, 900).left(300), whole},
      {"cut in a tag's header", whole + Tag(9, 80, 900).left(5), whole},
      {"cut in the last size field", whole + Tag(9, 80, 90).chopped(2), whole},
      {"only the file header", FlvHead(), FlvHead()},
      {"shorter than a header", FlvHead().left(7), FlvHead().left(7)},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    logs.clear();
    engine::RepairFlvTail(Write(c.file), Log());
    EXPECT_EQ(Read(), c.expected);
    // The "complete" line is expected only when nothing is cut and a full header exists; the
    // 7-byte file stays unchanged but must not be reported as complete.
    EXPECT_EQ(logs.contains("FLV文件完整,无需修复"), c.file == c.expected && c.file.size() >= 13);
    // Every case, including the header-only and too-short files, must end with the completion
    // line.
    EXPECT_EQ(logs.last(), "FLV文件修复完成");
  }
}

TEST_F(MediaRepairTest, AnMp4LosesAPartialLastBox) {
  const QByteArray whole = Box("ftyp", 24) + Box("moov", 100) + Box("mdat", 4000);
  const RepairCase cases[] = {
      {"complete", whole, whole},
      {"partial last box", whole + Box("mdat", 9000).left(700), whole},
      {"a box header cut short", whole + QByteArray("\x00\x00", 2), whole},
      {"a box of size 0 never ends the walk", whole + Box("free", 8).replace(0, 4, QByteArray(4, '\0')), whole},
      {"a 64-bit size smaller than its own header",
       whole + QByteArray::fromHex("00000001667265650000000000000009") + "yyyyyyyyy", whole},
      {"a whole box with a 64-bit size", whole + QByteArray::fromHex("0000000166726565000000000000001a") + "0123456789",
       whole + QByteArray::fromHex("0000000166726565000000000000001a") + "0123456789"},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::RepairMp4Tail(Write(c.file), Log());
    EXPECT_EQ(Read(), c.expected);
  }
}

TEST_F(MediaRepairTest, TimestampsFromDeepInAStreamStartAgainNearZero) {
  const QByteArray script = Tag(18, 0, 40);
  const QByteArray file = FlvHead() + script + Tag(8, 50, 20) + Tag(9, 3600000, 100) +
                          Tag(8, 3600020, 20) + Tag(9, 3600040, 100);
  engine::RebaseFlvTimestamps(Write(file));
  const QByteArray rebased = Read();
  ASSERT_EQ(rebased.size(), file.size());
  // Tags start after the 13-byte file header; each step skips the 11-byte header, the data and the
  // 4-byte trailing size.
  qsizetype at = 13;
  QList<quint32> stamps;
  while (at < rebased.size()) {
    stamps << TimestampAt(rebased, at);
    at += 15 + ((uchar(rebased[at + 1]) << 16) | (uchar(rebased[at + 2]) << 8) | uchar(rebased[at + 3]));
  }
  // The script tag and the audio tag at 50 keep their stamps, while the video tag at 3600000
  // becomes zero and the later tags keep their offsets of 20 and 40.
  EXPECT_EQ(stamps, (QList<quint32>{0, 50, 0, 20, 40}));

  const QByteArray early = FlvHead() + script + Tag(9, 100000, 100) + Tag(8, 3600020, 20);
  engine::RebaseFlvTimestamps(Write(early));
  EXPECT_EQ(Read(), early);  // no early video tag above 100,000: nothing moves

  // The same tags without the FLV signature are no FLV file: not a byte is written.
  const QByteArray other = "MP4" + file.mid(3);
  engine::RebaseFlvTimestamps(Write(other));
  EXPECT_EQ(Read(), other);
}

TEST_F(MediaRepairTest, CuttingMoreThanTheFileHoldsIsRefusedAndLogged) {
  Write("12345");
  // A cut of 9 bytes from a 5-byte file must fail and leave the file untouched; cutting 2 bytes
  // from "12345" then leaves "123".
  EXPECT_FALSE(engine::CutTail(path, 9, Log()));
  EXPECT_EQ(Read(), "12345");
  EXPECT_EQ(logs, QStringList{"修复文件遇到异常..."});
  EXPECT_TRUE(engine::CutTail(path, 2, Log()));
  EXPECT_EQ(Read(), "123");
}

}  // namespace
