// flvjoin.exe and mp4join.exe: the digest check, the join and the progress lines.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include "media_fixture.h"

namespace media_test {
namespace {

// One joiner run on one set of demo segments; program is the executable, and joiner is the name
// given to JoinerArgs, on which the digest depends.
struct JoinerCase {
  const char* label;
  const char* program;
  const char* joiner;
  QStringList segments;
  const char* format;  // part of the format name ffprobe gives the output
};

void PrintTo(const JoinerCase& c, std::ostream* os) { *os << c.label; }

// Both joiners are run on both containers, so the output format follows the program, not the
// inputs: flvjoin_mp4 must still give FLV.
const JoinerCase kJoiners[] = {
    {"flvjoin_flv", FLVJOIN_EXE, "flvjoin", kFlvSegments, "flv"},
    {"mp4join_mp4", MP4JOIN_EXE, "mp4join", kMp4Segments, "mp4"},
    // The merge picks the joiner by extension only; FLV segments must come out as MP4 all the same.
    {"mp4join_flv", MP4JOIN_EXE, "mp4join", kFlvSegments, "mp4"},
    {"flvjoin_mp4", FLVJOIN_EXE, "flvjoin", kMp4Segments, "flv"},
};

class JoinerTest : public ::testing::TestWithParam<JoinerCase> {};

TEST_P(JoinerTest, JoinsTheSegmentsIntoOneFileThatLastsAsLongAsTheyDo) {
  MediaFolder folder;
  const QStringList inputs = folder.CopyAll(GetParam().segments);
  // The output has a .out extension, so the program, not the file name, must choose the container.
  const QString out = folder.Path("joined.out");

  const ProgramRun run = RunProgram(GetParam().program, JoinerArgs(GetParam().joiner, out, inputs));

  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Comparing against the summed input durations catches a segment that was dropped or overlapped.
  double sum = 0;
  for (const QString& input : inputs) sum += Duration(input);
  EXPECT_NEAR(Duration(out), sum, kDurationTolerance);
  EXPECT_TRUE(FormatName(out).contains(GetParam().format)) << FormatName(out).toStdString();
  const QStringList kinds = StreamKinds(out);
  EXPECT_TRUE(kinds.contains("video")) << kinds.join(',').toStdString();
  EXPECT_TRUE(kinds.contains("audio")) << kinds.join(',').toStdString();
  // Nothing else is left in the folder: no temporary.
  EXPECT_EQ(folder.Names(), SortedNames(inputs + QStringList{out}));
}

TEST_P(JoinerTest, PrintsOnlyRisingPercentLinesEndingAtOneHundred) {
  MediaFolder folder;
  const QStringList inputs = folder.CopyAll(GetParam().segments);

  const ProgramRun run =
      RunProgram(GetParam().program, JoinerArgs(GetParam().joiner, folder.Path("joined"), inputs));

  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // The merge reads the pipe in small blocks and takes a short block with "%" as the percentage.
  const QStringList lines = QString::fromLatin1(run.out).split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.last(), "100%");
  const QRegularExpression percentLine("^(\\d{1,3})%$");
  // Starts below 0, so a first line of 0% still counts as rising.
  int previous = -1;
  for (const QString& line : lines) {
    const QRegularExpressionMatch match = percentLine.match(line);
    ASSERT_TRUE(match.hasMatch()) << "line: " << line.toStdString();
    const int percent = match.captured(1).toInt();
    EXPECT_LE(percent, 100);
    // Strictly greater: a repeated percentage fails, matching Progress, which shows only rises.
    EXPECT_GT(percent, previous) << "line: " << line.toStdString();
    previous = percent;
  }
}

TEST_P(JoinerTest, TakesTheDigestFromTheFirstInputThatIsNotEmpty) {
  MediaFolder folder;
  // A zero-byte first segment: the joiner must pass over it for the digest and still join the
  // rest.
  const QString empty = folder.Write("0000-empty.seg", {});
  const QStringList segments = folder.CopyAll(GetParam().segments);
  const QString out = folder.Path("joined.out");

  // JoinerArgs takes the size of the first non-empty input, as the merge does.
  const ProgramRun run = RunProgram(
      GetParam().program, JoinerArgs(GetParam().joiner, out, QStringList{empty} + segments));

  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  double sum = 0;
  for (const QString& segment : segments) sum += Duration(segment);
  // Only the real segments' durations are summed; the empty file adds nothing.
  EXPECT_NEAR(Duration(out), sum, kDurationTolerance);
}

INSTANTIATE_TEST_SUITE_P(Joiners, JoinerTest, ::testing::ValuesIn(kJoiners),
                         [](const auto& info) { return std::string(info.param.label); });

// A refused command line: the arguments built from the right ones.
struct Refusal {
  const char* label;
  const char* program;
  const char* joiner;
  // Puts an empty file before the inputs, for the case whose digest is taken over it.
  bool emptyFirstInput;
  // Turns the correct argument list and the joiner name into the wrong arguments the case needs.
  QStringList (*args)(const QStringList& right, const QString& joiner);
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.label; }

// The right arguments end in "-r", pair, "-d", digest.
QStringList WithDigest(QStringList args, const QString& digest) {
  // The digest is the last argument, so replacing last() swaps it alone.
  args.last() = digest;
  return args;
}

// Each case builds its arguments from the correct ones, so a refusal can come only from what the
// case changed.
const Refusal kRefusals[] = {
    {"digest_of_another_pair", FLVJOIN_EXE, "flvjoin", false,
     [](const QStringList& right, const QString& joiner) {
       // The digest is made the same way but for pair + 1, so it is well formed yet belongs to
       // another pair.
       const qint64 size = QFileInfo(right[1]).size();
       return WithDigest(right,
                         Digest(size, right[right.size() - 3].toULongLong() + 1, Salt(joiner)));
     }},
    {"digest_with_the_other_joiners_salt", MP4JOIN_EXE, "mp4join", false,
     [](const QStringList& right, const QString&) {
       const qint64 size = QFileInfo(right[1]).size();
       // The size and the pair are right, but the salt is flvjoin's while mp4join runs.
       return WithDigest(right,
                         Digest(size, right[right.size() - 3].toULongLong(), Salt("flvjoin")));
     }},
    {"digest_in_capitals", FLVJOIN_EXE, "flvjoin", false,
     [](const QStringList& right, const QString&) {
       // Only the letter case of the digest differs, and that alone must be refused.
       return WithDigest(right, right.last().toUpper());
     }},
    {"digest_over_the_empty_first_input", MP4JOIN_EXE, "mp4join", true,
     [](const QStringList& right, const QString& joiner) {
       // Size 0 is the empty first input's; a correct digest uses the first non-empty input, so
       // this one must fail.
       return WithDigest(right, Digest(0, right[right.size() - 3].toULongLong(), Salt(joiner)));
     }},
    {"no_digest_option", MP4JOIN_EXE, "mp4join", false,
     [](const QStringList& right, const QString&) { return right.mid(0, right.size() - 2); }},
    {"digest_option_without_value", FLVJOIN_EXE, "flvjoin", false,
     [](const QStringList& right, const QString&) { return right.mid(0, right.size() - 1); }},
    {"no_pair_option", FLVJOIN_EXE, "flvjoin", false,
     [](const QStringList& right, const QString&) {
       QStringList args = right;
       // Removes "-r" and the pair, which sit fourth and third from last.
       args.remove(args.size() - 4, 2);
       return args;
     }},
    {"pair_not_a_number", FLVJOIN_EXE, "flvjoin", false,
     [](const QStringList& right, const QString&) {
       QStringList args = right;
       // A trailing x makes the pair unparsable while keeping the digest.
       args[args.size() - 3] += "x";
       return args;
     }},
};

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, ExitsWithOneLineAndWritesNothing) {
  MediaFolder folder;
  QStringList inputs = folder.CopyAll(kFlvSegments.mid(0, 2));
  // prepend puts the empty file first, as the digest case over it needs.
  if (GetParam().emptyFirstInput) inputs.prepend(folder.Write("0000-empty.flv", {}));
  const QString out = folder.Path("joined.flv");
  const QStringList right = JoinerArgs(GetParam().joiner, out, inputs);

  const ProgramRun run = RunProgram(GetParam().program, GetParam().args(right, GetParam().joiner));

  // -1 is taken as a crash, so only an ordinary non-zero exit passes.
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.exitCode, -1) << "crashed";
  // Exactly one newline-terminated line on stderr, the tool's one-line report.
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.endsWith('\n')) << run.err.toStdString();
  EXPECT_TRUE(run.out.isEmpty()) << "the check comes before any work: " << run.out.toStdString();
  // Neither an output nor a temporary file was created.
  EXPECT_EQ(folder.Names(), SortedNames(inputs));
}

INSTANTIATE_TEST_SUITE_P(Joiners, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace media_test
