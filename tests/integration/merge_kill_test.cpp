// A merge killed half-way, the program and its joiner with it: the segments stay as they were
// downloaded, and the next run joins them.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "headless_program.h"
#include "maker_service_fixture.h"
#include "support/sandbox.h"

namespace {

// Asks ffprobe for the container's duration in seconds ("6.000000" gives 6.0); -1 when it runs
// past 60 s or prints no number.
double Duration(const QString& path) {
  QProcess probe;
  probe.start("ffprobe",
              {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
  if (!probe.waitForFinished(60000)) return -1;
  bool ok = false;
  const double seconds = probe.readAllStandardOutput().trimmed().toDouble(&ok);
  return ok ? seconds : -1;
}

class MergeKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service.InstallDeployment();
    // The first join writes part of its output and hangs, as if the machine stopped there; the
    // ones after it are the real joiner's.
    const QString standIn = sandbox + "flvjoin-stand-in";
    QFile script(standIn);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n"
                                "if [ -e '%1' ]; then exec '%2' \"$@\"; fi\n"
                                "head -c 65536 \"$2\" > \"$1.part\"\n"
                                "echo $$ > '%1'\n"
                                "exec sleep 600\n")
                     .arg(hung, integration::BuiltFlvJoiner())
                     .toUtf8());
    script.close();
    // Owner read, write and execute, so the program can run it as its joiner.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    integration::InstallJoiners(standIn);
  }

  // Single-digit n only: 3 gives "...-0003.flv".
  QString Segment(int n) const {
    return album + QStringLiteral("9001.优酷网-第一集-000%1.flv").arg(n);
  }
  QString Source(int n) const {
    return service.MediaFolder() + QStringLiteral("/youku/9001-000%1.flv").arg(n);
  }

  integration::MakerService service{integration::MakerServiceOptions{.demo = true}};
  const QString sandbox = testing_support::SandboxHome();
  const QString hung = sandbox + "joiner-hung";
  const QString album = sandbox + "FDownload/演示专辑/";
  const QString merged = album + "合并/9001.优酷网-第一集.flv";
};

TEST_F(MergeKillTest, TheSegmentsOutliveAKilledMergeAndTheNextRunJoinsThem) {
  {
    QProcess program;
    integration::StartHeadless(program, album, "dud00123.exe");
    integration::WaitUntil(program, [&] { return QFileInfo::exists(hung); });
    ASSERT_TRUE(QFileInfo::exists(hung)) << program.readAll().toStdString();
    integration::KillNow(program);
    // The pid the script recorded is the sleeping joiner; it is killed too, so nothing of the
    // first merge goes on writing.
    const qint64 joiner = integration::FileBytes(hung).trimmed().toLongLong();
    ASSERT_GT(joiner, 0);
    ::kill(static_cast<pid_t>(joiner), SIGKILL);
  }
  // Only "<merged>.part" may exist after the killed merge.
  ASSERT_FALSE(QFileInfo::exists(merged));
  double sourceSeconds = 0;
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(integration::FileBytes(Segment(n)) == integration::FileBytes(Source(n)));
    sourceSeconds += Duration(Source(n));
  }

  QProcess program;
  integration::StartHeadless(program, album, "dud00123.exe");
  EXPECT_EQ(integration::WaitForExit(program), 0) << program.readAll().toStdString();
  ASSERT_TRUE(QFileInfo::exists(merged)) << program.readAll().toStdString();
  // The joined file must last as long as the three sources together, within half a second.
  EXPECT_NEAR(Duration(merged), sourceSeconds, 0.5);
  EXPECT_FALSE(QFileInfo::exists(merged + ".part"));
}

}  // namespace
