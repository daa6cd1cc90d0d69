// flvbind.exe and mp4box.exe: joins without a digest, and the in-place remux to MP4.
#include <gtest/gtest.h>

#include "media_fixture.h"

namespace media_test {
namespace {

// The input is an FLV copied under an .mp4 name, and -add with the same path twice must turn it
// into a real MP4 in place; its duration is checked against an untouched FLV copy.
TEST(Mp4BoxAddTest, RemuxesAnFlvNamedMp4IntoAnMp4InPlace) {
  MediaFolder folder;
  const QString original = folder.Copy(kFlvSegments[0]);
  const QString file = folder.Copy(kFlvSegments[0], "playlist.mp4");
  ASSERT_EQ(FormatName(file), "flv");

  const ProgramRun run = RunProgram(MP4BOX_EXE, {"-add", file, file});

  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(FormatName(file).contains("mp4")) << FormatName(file).toStdString();
  EXPECT_NEAR(Duration(file), Duration(original), kDurationTolerance);
  const QStringList kinds = StreamKinds(file);
  EXPECT_TRUE(kinds.contains("video") && kinds.contains("audio")) << kinds.join(',').toStdString();
  // Only the two copies remain, so no temporary file is left next to them.
  EXPECT_EQ(folder.Names(), SortedNames({original, file}));
}

struct BinderCase {
  const char* label;
  const char* program;
  QStringList segments;
  const char* format;
  // Builds the program's arguments from the output path and inputs, since flvbind takes OUT first
  // while mp4box takes -cat pairs and then OUT.
  QStringList (*args)(const QString& out, const QStringList& inputs);
};

// Lets gtest print a case by its label instead of its bytes.
void PrintTo(const BinderCase& c, std::ostream* os) { *os << c.label; }

const BinderCase kBinders[] = {
    {"flvbind", FLVBIND_EXE, kFlvSegments.mid(0, 2), "flv",
     [](const QString& out, const QStringList& inputs) { return QStringList{out} + inputs; }},
    {"mp4box_cat", MP4BOX_EXE, kMp4Segments.mid(0, 2), "mp4",
     [](const QString& out, const QStringList& inputs) {
       QStringList args;
       for (const QString& input : inputs) args << "-cat" << input;
       // For two inputs this gives -cat a -cat b out -new.
       return args << out << "-new";
     }},
};

class BinderTest : public ::testing::TestWithParam<BinderCase> {};

TEST_P(BinderTest, JoinsTwoFilesIntoOneThatLastsAsLongAsBoth) {
  MediaFolder folder;
  const QStringList inputs = folder.CopyAll(GetParam().segments);
  const QString out = folder.Path("bound.out");

  const ProgramRun run = RunProgram(GetParam().program, GetParam().args(out, inputs));

  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_NEAR(Duration(out), Duration(inputs[0]) + Duration(inputs[1]), kDurationTolerance);
  EXPECT_TRUE(FormatName(out).contains(GetParam().format)) << FormatName(out).toStdString();
  const QStringList kinds = StreamKinds(out);
  EXPECT_TRUE(kinds.contains("video") && kinds.contains("audio")) << kinds.join(',').toStdString();
  // Only the inputs and the output are left: no temporary survives a successful join.
  EXPECT_EQ(folder.Names(), SortedNames(inputs + QStringList{out}));
}

// Test names take the case label, such as mp4box_cat.
INSTANTIATE_TEST_SUITE_P(Binders, BinderTest, ::testing::ValuesIn(kBinders),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace media_test
