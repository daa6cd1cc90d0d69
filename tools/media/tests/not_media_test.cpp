// Every program given a file that is not media: an error, and no output or temporary left.
#include <gtest/gtest.h>

#include <QFile>

#include "media_fixture.h"

namespace media_test {
namespace {

// Content of every Input that names no demo file and gives no content of its own.
constexpr char kText[] = "These are notes, not a video.\n";

struct Input {
  const char* name;
  const char* demo;             // nullptr: `content`
  const char* content = kText;
};

// A playlist that names the segment beside it: read as one, an input would be any file anywhere.
constexpr char kPlaylist[] = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n0001.mp4\n#EXT-X-ENDLIST\n";

struct NotMediaCase {
  const char* label;
  const char* program;
  std::vector<Input> inputs;
  // Builds the program's argument list from the output path and the input paths, in the order the
  // inputs are listed.
  QStringList (*args)(const QString& out, const QStringList& inputs);
};

// GoogleTest prints a failing parameter through this, showing the label instead of the struct's
// bytes.
void PrintTo(const NotMediaCase& c, std::ostream* os) { *os << c.label; }

QStringList FlvJoin(const QString& out, const QStringList& inputs) {
  return JoinerArgs("flvjoin", out, inputs);
}
QStringList Mp4Join(const QString& out, const QStringList& inputs) {
  return JoinerArgs("mp4join", out, inputs);
}

const NotMediaCase kCases[] = {
    {"flvjoin_text_named_flv", FLVJOIN_EXE, {{"0001.flv", nullptr}}, FlvJoin},
    // The output is already begun when the second input fails.
    {"mp4join_text_after_a_segment",
     MP4JOIN_EXE,
     {{"0001.mp4", "bilibili/9002-0001.mp4"}, {"0002.mp4", nullptr}},
     Mp4Join},
    {"flvbind_text_file_after_a_segment",
     FLVBIND_EXE,
     {{"0001.flv", "youku/9001-0001.flv"}, {"notes.txt", nullptr}},
     [](const QString& out, const QStringList& inputs) { return QStringList{out} + inputs; }},
    {"mp4box_cat_text_first",
     MP4BOX_EXE,
     {{"0001.mp4", nullptr}, {"0002.mp4", "bilibili/9002-0002.mp4"}},
     [](const QString& out, const QStringList& inputs) {
       // Each input is concatenated into the output path, and "-new" starts that output from
       // scratch.
       return QStringList{"-cat", inputs[0], "-cat", inputs[1], out, "-new"};
     }},
    {"mp4box_add_playlist",
     MP4BOX_EXE,
     {{"0001.mp4", "bilibili/9002-0001.mp4"}, {"playlist.mp4", nullptr, kPlaylist}},
     [](const QString&, const QStringList& inputs) {
       // The playlist file is both the track source and the destination, so a failure must leave
       // its own bytes unchanged; the output path is unused.
       return QStringList{"-add", inputs[1], inputs[1]};
     }},
    {"mp4box_add_text",
     MP4BOX_EXE,
     {{"playlist.mp4", nullptr}},
     [](const QString&, const QStringList& inputs) {
       return QStringList{"-add", inputs[0], inputs[0]};
     }},
};

class NotMediaTest : public ::testing::TestWithParam<NotMediaCase> {};

TEST_P(NotMediaTest, FailsAndLeavesOnlyTheInputsUnchanged) {
  MediaFolder folder;
  QStringList inputs;
  // Paths and original contents of the written (non-demo) inputs, checked byte for byte after the
  // run.
  QList<std::pair<QString, QByteArray>> texts;
  for (const Input& input : GetParam().inputs) {
    // Demo copies take the case's name, so the folder's listing can be compared with the input
    // names.
    inputs << (input.demo ? folder.Copy(input.demo, input.name) : folder.Write(input.name, input.content));
    if (!input.demo) texts << std::pair{inputs.last(), QByteArray(input.content)};
  }

  const ProgramRun run =
      RunProgram(GetParam().program, GetParam().args(folder.Path("out.media"), inputs));

  EXPECT_NE(run.exitCode, 0);
  // -1 means a crash or timeout, which counts as a failure of its own rather than a clean error.
  EXPECT_NE(run.exitCode, -1) << "crashed";
  // Exactly one line on standard error: a single error message, not a stream of log output.
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
  // The folder must hold exactly the inputs: no "out.media" and no temporary file, hidden ones
  // included.
  EXPECT_EQ(folder.Names(), SortedNames(inputs));
  for (const auto& [path, text] : texts) {
    QFile file(path);
    // ASSERT ends the test if an input vanished, since reading it would prove nothing.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
  }
}

// Each label becomes the test name's suffix, so labels must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Programs, NotMediaTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace media_test
