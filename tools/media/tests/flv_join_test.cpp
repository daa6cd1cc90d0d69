// FLV into FLV: the tag copy behind flvjoin.exe and flvbind.exe, read back tag by tag and with
// ffprobe, and its refusal of damaged inputs.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

#include "media_fixture.h"

namespace media_test {
namespace {

constexpr int kAudio = 8;
constexpr int kVideo = 9;
constexpr int kScript = 18;

struct Tag {
  int type;
  qint64 offset;  // of the tag header in the file
  QByteArray data;
};

quint32 Read24(const QByteArray& bytes, qint64 at) {
  return quint32(quint8(bytes[at])) << 16 | quint32(quint8(bytes[at + 1])) << 8 |
         quint8(bytes[at + 2]);
}

// The tags of an FLV file; a failure when the file is not a well-formed FLV.
QList<Tag> ReadTags(const QByteArray& bytes) {
  QList<Tag> tags;
  if (!bytes.startsWith("FLV") || bytes.size() < 13) {
    ADD_FAILURE() << "not an FLV file";
    return tags;
  }
  const qint64 headerSize = qint64(quint8(bytes[5])) << 24 | Read24(bytes, 6);
  for (qint64 at = headerSize; at + 4 < bytes.size();) {
    at += 4;  // the previous tag's size
    if (at + 11 > bytes.size()) {
      ADD_FAILURE() << "a tag header ends past the end of the file";
      break;
    }
    const qint64 size = Read24(bytes, at + 1);
    if (at + 11 + size + 4 > bytes.size()) {
      ADD_FAILURE() << "a tag ends past the end of the file";
      break;
    }
    tags.append({bytes[at] & 0x1F, at, bytes.mid(at + 11, size)});
    at += 11 + size;
  }
  return tags;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

QByteArray DemoBytes(const QString& demoPath) {
  return ReadAll(QStringLiteral(DEMO_MEDIA_DIR "/") + demoPath);
}

bool IsAvcConfig(const Tag& tag) {
  return tag.type == kVideo && tag.data.size() > 1 && tag.data[1] == 0;
}
bool IsAacConfig(const Tag& tag) {
  return tag.type == kAudio && tag.data.size() > 1 && tag.data[1] == 0;
}
bool IsEndOfSequence(const Tag& tag) {
  return tag.type == kVideo && tag.data.size() > 1 && tag.data[1] == 2;
}

// What a join keeps of the inputs, in order: every audio and video tag's data, except the
// configurations equal to the one in force and the end of sequence of all but the last input.
QList<QByteArray> ExpectedMedia(const QList<QByteArray>& inputs) {
  QList<QByteArray> kept;
  QMap<int, QByteArray> config;
  for (qsizetype i = 0; i < inputs.size(); ++i) {
    for (const Tag& tag : ReadTags(inputs[i])) {
      if (tag.type != kAudio && tag.type != kVideo) continue;
      if (IsEndOfSequence(tag) && i + 1 < inputs.size()) continue;
      if (IsAvcConfig(tag) || IsAacConfig(tag)) {
        if (config.value(tag.type) == tag.data) continue;
        config[tag.type] = tag.data;
      }
      kept << tag.data;
    }
  }
  return kept;
}

QList<QByteArray> Media(const QList<Tag>& tags) {
  QList<QByteArray> media;
  for (const Tag& tag : tags)
    if (tag.type == kAudio || tag.type == kVideo) media << tag.data;
  return media;
}

struct Program {
  const char* label;
  const char* path;
  QStringList (*args)(const QString& out, const QStringList& inputs);
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.label; }

const Program kPrograms[] = {
    {"flvjoin", FLVJOIN_EXE,
     [](const QString& out, const QStringList& inputs) {
       return JoinerArgs("flvjoin", out, inputs);
     }},
    {"flvbind", FLVBIND_EXE,
     [](const QString& out, const QStringList& inputs) { return QStringList{out} + inputs; }},
};

// A change to the second segment before the join.
struct Variant {
  const char* label;
  QByteArray (*change)(QByteArray segment);
  int videoConfigs;  // in the joined file
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.label; }

const Variant kVariants[] = {
    {"same_configuration", [](QByteArray segment) { return segment; }, 1},
    // A decoder takes a new configuration in mid-stream, so a different one must stay.
    {"other_avc_level",
     [](QByteArray segment) {
       for (const Tag& tag : ReadTags(segment))
         // Data: frame and codec, packet type, composition time, then the record's
         // version, profile, compatibility and level.
         if (IsAvcConfig(tag))
           segment[tag.offset + 11 + 8] = char(segment[tag.offset + 11 + 8] + 1);
       return segment;
     },
     3},  // the third segment's, the same as the first's, replaces it again
};

class FlvTagCopyTest : public ::testing::TestWithParam<std::tuple<Program, Variant>> {
 protected:
  // The demo segments, the second one changed, joined by the program under test.
  void Join() {
    const auto& [program, variant] = GetParam();
    for (qsizetype i = 0; i < kFlvSegments.size(); ++i) {
      const QByteArray bytes = DemoBytes(kFlvSegments[i]);
      segments_ << (i == 1 ? variant.change(bytes) : bytes);
      inputs_ << folder_.Write(QString("%1.flv").arg(i + 1, 4, 10, QChar('0')), segments_.last());
    }
    out_ = folder_.Path("joined.flv");
    const ProgramRun run = RunProgram(program.path, program.args(out_, inputs_));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  }

  MediaFolder folder_;
  QList<QByteArray> segments_;
  QStringList inputs_;
  QString out_;
};

TEST_P(FlvTagCopyTest, CopiesTheMediaTagsUnchangedInTheirOrderWithOneMetadataTag) {
  ASSERT_NO_FATAL_FAILURE(Join());

  const QList<Tag> tags = ReadTags(ReadAll(out_));
  const QList<QByteArray> media = Media(tags);
  EXPECT_TRUE(media == ExpectedMedia(segments_)) << media.size() << " audio and video tags, "
                                                 << ExpectedMedia(segments_).size() << " expected";
  int videoConfigs = 0;
  int scripts = 0;
  for (const Tag& tag : tags) {
    videoConfigs += IsAvcConfig(tag);
    scripts += tag.type == kScript;
  }
  EXPECT_EQ(videoConfigs, std::get<1>(GetParam()).videoConfigs);
  ASSERT_FALSE(tags.isEmpty());
  EXPECT_EQ(tags[0].type, kScript);
  EXPECT_TRUE(tags[0].data.contains("onMetaData"));
  EXPECT_EQ(scripts, 1);
  EXPECT_TRUE(IsEndOfSequence(tags.last()));
}

TEST_P(FlvTagCopyTest, TimestampsNeverGoBackWithinAStreamAndEveryPacketIsThere) {
  ASSERT_NO_FATAL_FAILURE(Join());

  // Packets per stream as ffprobe reads them: each input's count adds up in the joined file.
  QMap<QString, int> expectedCount;
  for (const QString& input : inputs_)
    for (const QString& line : ProbePackets(input)) ++expectedCount[line.section(',', 0, 0)];
  QMap<QString, int> count;
  QMap<QString, double> last;
  for (const QString& line : ProbePackets(out_)) {
    const QString stream = line.section(',', 0, 0);
    bool ok = false;
    const double dts = line.section(',', 1, 1).toDouble(&ok);
    ASSERT_TRUE(ok) << line.toStdString();
    if (last.contains(stream)) {
      EXPECT_GE(dts, last[stream]) << stream.toStdString();
    }
    last[stream] = dts;
    ++count[stream];
  }
  EXPECT_EQ(count, expectedCount);
  double sum = 0;
  for (const QString& input : inputs_) sum += Duration(input);
  EXPECT_NEAR(Duration(out_), sum, kDurationTolerance);
  // The last packets lie near the end: the inputs follow one another instead of overlapping.
  for (const QString& stream : last.keys()) {
    EXPECT_GT(last[stream], sum - 0.5) << stream.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(FlvJoin, FlvTagCopyTest,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::ValuesIn(kVariants)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) + "_" +
                                  std::get<1>(info.param).label;
                         });

// A damaged copy of a demo segment.
struct Damage {
  const char* label;
  const char* program;
  int damagedInput;  // of the three
  QByteArray (*damage)(QByteArray segment);
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.label; }

// The largest tag: a key frame.
Tag LargestTag(const QByteArray& segment) {
  const QList<Tag> tags = ReadTags(segment);
  return *std::max_element(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) {
    return a.data.size() < b.data.size();
  });
}

const Damage kDamages[] = {
    {"cut_inside_a_frame", FLVJOIN_EXE, 1,
     [](QByteArray segment) {
       const Tag tag = LargestTag(segment);
       return segment.left(tag.offset + 11 + tag.data.size() / 2);
     }},
    {"cut_inside_a_tag_header", FLVBIND_EXE, 2,
     [](QByteArray segment) { return segment.left(ReadTags(segment).last().offset + 5); }},
    {"absurd_tag_size", FLVBIND_EXE, 1,
     [](QByteArray segment) {
       const Tag tag = LargestTag(segment);
       segment.replace(tag.offset + 1, 3, QByteArray(3, '\xFF'));
       return segment;
     }},
    {"absurd_tag_size_first_input", FLVJOIN_EXE, 0,
     [](QByteArray segment) {
       segment.replace(ReadTags(segment)[1].offset + 1, 3, QByteArray(3, '\xFF'));
       return segment;
     }},
    {"signature_then_text", FLVJOIN_EXE, 1,
     [](QByteArray) { return QByteArray("FLV, then notes that are not a video.\n"); }},
    {"video_codec_changes", FLVBIND_EXE, 1,
     [](QByteArray segment) {
       for (const Tag& tag : ReadTags(segment))  // AVC (7) becomes Sorenson H.263 (2)
         if (tag.type == kVideo) segment[tag.offset + 11] = char((tag.data[0] & 0xF0) | 2);
       return segment;
     }},
};

class FlvDamageTest : public ::testing::TestWithParam<Damage> {};

TEST_P(FlvDamageTest, FailsWithOneLineNamingTheInputAndLeavesNoOutput) {
  MediaFolder folder;
  QStringList inputs;
  for (int i = 0; i < kFlvSegments.size(); ++i) {
    QByteArray bytes = DemoBytes(kFlvSegments[i]);
    if (i == GetParam().damagedInput) bytes = GetParam().damage(bytes);
    inputs << folder.Write(QString("%1.flv").arg(i + 1, 4, 10, QChar('0')), bytes);
  }
  const QString out = folder.Path("joined.flv");
  const bool joiner = QString(GetParam().program) == FLVJOIN_EXE;

  const ProgramRun run = RunProgram(
      GetParam().program, joiner ? JoinerArgs("flvjoin", out, inputs) : QStringList{out} + inputs);

  EXPECT_EQ(run.exitCode, 1) << "crashed or succeeded";
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(inputs[GetParam().damagedInput].toUtf8())) << run.err.toStdString();
  EXPECT_FALSE(run.out.contains("100%"));
  EXPECT_EQ(folder.Names(), SortedNames(inputs));
}

INSTANTIATE_TEST_SUITE_P(FlvJoin, FlvDamageTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace media_test
