/*
 * Starts and supervises the built program as a separate process for the integration tests.
 * StartHeadless copies the program into an album folder under the given name and hands off to
 * StartProgram, which sets a Chinese locale and starts it, optionally behind a wrapper command.
 * WaitUntil and WaitForExit poll the process under a two-minute hang guard, and KillAtRandomMoment
 * builds on WaitUntil and KillNow to interrupt a download at a random point. InstallJoiners copies
 * the joiner programs into the sandbox install folder and writes their salts into deploy.ini.
 */
#include "headless_program.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include "platform/ini_profile.h"
#include "support/sandbox.h"

namespace integration {
namespace {

// 120000 ms is two minutes. It is only a guard against hangs; no test relies on how long a step
// takes.
constexpr int kHangGuardMs = 120000;

}  // namespace

void StartHeadless(QProcess& program, const QString& folder, const QString& name,
                   const QStringList& wrapper) {
  QDir().mkpath(folder);
  // An existing copy is reused. A failed copy marks the test as failed, but the start is still
  // attempted.
  if (!QFileInfo::exists(folder + name) && !QFile::copy(TESRA_PROGRAM, folder + name))
    ADD_FAILURE() << "cannot copy the program to " << (folder + name).toStdString();
  if (wrapper.isEmpty())
    StartProgram(program, folder + name, {"--headless"});
  else
    StartProgram(program, wrapper.first(), wrapper.mid(1) + QStringList{folder + name, "--headless"});
}

void StartProgram(QProcess& program, const QString& path, const QStringList& arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // LC_ALL is set as well as LANG because it overrides LANG and any LC_* variable inherited from
  // the system environment.
  environment.insert("LANG", "zh_CN.UTF-8");
  environment.insert("LC_ALL", "zh_CN.UTF-8");
  program.setProcessEnvironment(environment);
  program.start(path, arguments);
  if (!program.waitForStarted()) ADD_FAILURE() << "the program did not start";
}

void WaitUntil(QProcess& program, const std::function<bool()>& ready) {
  QElapsedTimer guard;
  guard.start();
  while (program.state() != QProcess::NotRunning && !ready()) {
    // Waits at most 20 ms and returns early if the program ends, so `ready` is checked about every
    // 20 ms.
    program.waitForFinished(20);
    if (guard.elapsed() > kHangGuardMs) {
      ADD_FAILURE() << "the program did not get there";
      return;
    }
  }
}

void KillNow(QProcess& program) {
  program.kill();
  program.waitForFinished();
}

void KillAtRandomMoment(QProcess& program, const std::function<qint64()>& progress, int longestMs) {
  const qint64 startedAt = progress();
  // First waits until `progress` differs from its value at the call, so the random delay counts
  // from when bytes flow.
  WaitUntil(program, [&] { return progress() != startedAt; });
  // bounded gives a value from 0 to longestMs - 1, and longestMs must be positive.
  const int moreMs = QRandomGenerator::global()->bounded(longestMs);
  QElapsedTimer downloading;
  downloading.start();
  WaitUntil(program, [&] { return downloading.elapsed() >= moreMs; });
  KillNow(program);
}

int WaitForExit(QProcess& program) {
  if (!program.waitForFinished(kHangGuardMs)) {
    ADD_FAILURE() << "the program did not end";
    KillNow(program);
    return -1;
  }
  // A crash or kill gives -1 instead of a meaningless exit code.
  return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

void InstallJoiners(const QString& flvjoin) {
  const QString install = testing_support::SandboxHome() + "usr/lib/tesra/";
  platform::IniProfile deploy(install + "deploy.ini");
  QFile salts(JOINER_SALTS_INI);
  if (!salts.open(QIODevice::ReadOnly)) ADD_FAILURE() << "no joiner salts at " << JOINER_SALTS_INI;
  for (const QByteArray& line : salts.readAll().split('\n')) {
    const qsizetype equals = line.indexOf('=');
    // Each "key=value" line of the salts file becomes a key in the deploy section. Lines without
    // '=', or that start with it, are skipped, and only the value is trimmed.
    if (equals > 0) deploy.Write("deploy", line.left(equals), line.mid(equals + 1).trimmed());
  }
  const QString joiners[][2] = {{flvjoin.isEmpty() ? BuiltFlvJoiner() : flvjoin, "flvjoin.exe"},
                                {MP4JOIN_EXE, "mp4join.exe"}};
  for (const auto& [from, name] : joiners) {
    // QFile::copy does not overwrite an existing file, so any earlier joiner is removed first.
    QFile::remove(install + name);
    if (!QFile::copy(from, install + name))
      ADD_FAILURE() << "cannot install " << name.toStdString();
  }
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString BuiltFlvJoiner() { return FLVJOIN_EXE; }

}  // namespace integration
