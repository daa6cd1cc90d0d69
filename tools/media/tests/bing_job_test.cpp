// bing.exe's join without its window: two demo FLV segments through bing::Job on this thread.
#include <gtest/gtest.h>

#include "bing_job.h"
#include "media_fixture.h"

namespace media_test {
namespace {

struct JobRun {
  QList<int> percents;
  QStringList endings;  // "done", "cancelled" or "failed: …"
};

// Runs the job on this thread, cancelling it at its first progress above 0 when asked.
JobRun RunJob(bing::Job& job, bool cancelOnProgress) {
  JobRun run;
  QObject::connect(&job, &bing::Job::progressed, [&](int percent) {
    run.percents << percent;
    if (cancelOnProgress && percent > 0) job.Cancel();
  });
  QObject::connect(&job, &bing::Job::done, [&] { run.endings << "done"; });
  QObject::connect(&job, &bing::Job::cancelled, [&] { run.endings << "cancelled"; });
  QObject::connect(&job, &bing::Job::failed,
                   [&](const QString& error) { run.endings << "failed: " + error; });
  job.Run();
  return run;
}

// The picked files as the window hands them over.
bing::Plan PlanOf(const QStringList& inputs, const QString& output) {
  QList<bing::Input> selection;
  for (const QString& input : inputs) selection.append({input, bing::ContainerOf(input)});
  EXPECT_EQ(bing::CheckSelection(selection, output), bing::Problem::None);
  return bing::PlanJoin(selection, output);
}

TEST(BingJobTest, JoinsTwoFlvFilesIntoAnFlvThatLastsAsLongAsBoth) {
  MediaFolder folder;
  const QStringList inputs = folder.CopyAll(kFlvSegments.mid(0, 2));
  const QString out = folder.Path("合并.flv");
  bing::Job job(PlanOf(inputs, out));

  const JobRun run = RunJob(job, false);

  ASSERT_EQ(run.endings, QStringList{"done"});
  EXPECT_EQ(run.percents.last(), 100);
  EXPECT_TRUE(FormatName(out).contains("flv")) << FormatName(out).toStdString();
  EXPECT_NEAR(Duration(out), Duration(inputs[0]) + Duration(inputs[1]), kDurationTolerance);
  EXPECT_EQ(folder.Names(), SortedNames(inputs + QStringList{out}));
}

TEST(BingJobTest, ACancelledJoinLeavesOnlyTheInputs) {
  MediaFolder folder;
  const QStringList inputs = folder.CopyAll(kFlvSegments.mid(0, 2));
  bing::Job job(PlanOf(inputs, folder.Path("合并.flv")));

  const JobRun run = RunJob(job, true);

  EXPECT_EQ(run.endings, QStringList{"cancelled"});
  EXPECT_EQ(folder.Names(), SortedNames(inputs));
}

}  // namespace
}  // namespace media_test
