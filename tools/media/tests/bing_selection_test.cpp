// bing.exe's check of the files picked: what it refuses, and the join it plans for the rest.
#include <gtest/gtest.h>

#include "bing_selection.h"

namespace media_test {
namespace {

using bing::Container;
using bing::Problem;

constexpr Container kFlv = Container::Flv;
constexpr Container kMp4 = Container::Mp4;

struct SelectionCase {
  const char* label;
  QList<bing::Input> inputs;
  QString output;
  Problem problem;
  const char* format;  // the planned join's, when accepted
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.label; }

// Each case pairs a selection and an output with the Problem CheckSelection must return. A
// single-space output counts as no output, and OutputIsInput is expected both for a path that
// reaches an input through .. and for an input named as the output plus .part.
const SelectionCase kSelections[] = {
    {"no_input", {}, "/videos/out.flv", Problem::TooFewInputs, nullptr},
    {"one_input", {{"/videos/a.flv", kFlv}}, "/videos/out.flv", Problem::TooFewInputs, nullptr},
    {"no_output", {{"/videos/a.flv", kFlv}, {"/videos/b.flv", kFlv}}, " ", Problem::NoOutput,
     nullptr},
    {"flv_files", {{"/videos/b.flv", kFlv}, {"/videos/a.flv", kFlv}}, "/videos/out.flv",
     Problem::None, "flv"},
    // F4V and M4V are MP4 inside.
    {"mp4_family_files",
     {{"/videos/a.mp4", kMp4}, {"/videos/b.f4v", kMp4}, {"/videos/c.m4v", kMp4}},
     "/videos/out.mp4", Problem::None, "mp4"},
    {"mp4_after_flv_files",
     {{"/videos/a.flv", kFlv}, {"/videos/b.flv", kFlv}, {"/videos/c.mp4", kMp4}},
     "/videos/out.flv", Problem::MixedContainers, nullptr},
    {"output_is_an_input_spelled_otherwise",
     {{"/videos/a.flv", kFlv}, {"/videos/b.flv", kFlv}}, "/videos/clips/../b.flv",
     Problem::OutputIsInput, nullptr},
    {"output_temporary_is_an_input",
     {{"/videos/a.flv", kFlv}, {"/videos/out.flv.part", kFlv}}, "/videos/out.flv",
     Problem::OutputIsInput, nullptr},
};

class SelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionTest, RefusesWhatCannotBeJoinedAndPlansTheRestInTheirOrder) {
  const SelectionCase& c = GetParam();

  // ASSERT stops here on a wrong verdict, so PlanJoin is reached only for selections the check
  // accepted.
  ASSERT_EQ(bing::CheckSelection(c.inputs, c.output), c.problem);

  if (c.problem != Problem::None) return;
  const bing::Plan plan = bing::PlanJoin(c.inputs, c.output);
  // STREQ compares the format text, not the pointer; nullptr appears only in refused cases, which
  // returned above.
  EXPECT_STREQ(plan.format, c.format);
  EXPECT_EQ(plan.output, c.output.toStdString());
  // The plan keeps the inputs in the order given, not sorted: flv_files lists b before a, and the
  // plan must do the same.
  ASSERT_EQ(plan.inputs.size(), size_t(c.inputs.size()));
  for (qsizetype i = 0; i < c.inputs.size(); ++i)
    EXPECT_EQ(plan.inputs[i], c.inputs[i].path.toStdString());
}

// Test names are the case labels.
INSTANTIATE_TEST_SUITE_P(Bing, SelectionTest, ::testing::ValuesIn(kSelections),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace media_test
