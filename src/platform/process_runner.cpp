/*
 * Starts programs with fork and execve rather than a shell, after splitting a Windows-style
 * command line and finding the program on PATH. Start learns of a failed chdir, dup2 or exec
 * through a close-on-exec pipe, so a start that is reported fails with a reason. IsRunning,
 * Terminate and WaitForExit share pid_, reap the child once and store its exit code. ReadOutput
 * polls a piped program's output. RunAndWait, RunWatchingOutput and RunUntilCancelled combine
 * these calls into three ways of running a program.
 */
#include "platform/process_runner.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <vector>

#include "platform/clock.h"
#include "platform/command_line.h"

extern char** environ;

namespace platform {

namespace {

constexpr int kOutputBlockBytes = 256;
constexpr int kPollMs = 100;
constexpr int kGraceMs = 2000;  // between asking a program to end and ending it
constexpr int kGraceStepMs = 10;

// What the child does between fork and exec: only calls that are safe there.
struct ChildSetup {
  const char* path;
  char** argv;
  const char* folder;  // nullptr: the parent's
  int outputFd;        // -1: inherited; else standard output and error go there
  bool endsWithParent;
  pid_t parent;
  int reportFd;        // the exec's errno goes here when it fails
};

[[noreturn]] void ExecChild(const ChildSetup& setup) {
  if (setup.endsWithParent) {
    // Set before the check below: if the parent died between fork and prctl, the signal would
    // never come, and a parent id that no longer matches catches that case.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != setup.parent) _exit(127);  // the parent is gone already
  }
  int error = 0;
  // Each step runs only when the one before it worked, so the errno reported is the first
  // failure's.
  if (setup.folder && chdir(setup.folder) != 0) error = errno;
  if (!error && setup.outputFd >= 0 &&
      (dup2(setup.outputFd, STDOUT_FILENO) < 0 || dup2(setup.outputFd, STDERR_FILENO) < 0))
    error = errno;
  if (!error) {
    execve(setup.path, setup.argv, environ);
    error = errno;
  }
  // A successful execve closes reportFd through O_CLOEXEC with nothing written; only a failure
  // gets here and writes exactly sizeof(int) bytes for the parent to read.
  [[maybe_unused]] const ssize_t told = write(setup.reportFd, &error, sizeof error);
  _exit(127);
}

// The program file a command line's first argument names: a path as it stands, a bare name
// looked up on PATH.
QString ProgramFile(const QString& program) {
  // A name with a slash, relative or absolute, is used as it stands; findExecutable gives an empty
  // text when nothing is found, and Start then fails.
  if (program.contains(QLatin1Char('/'))) return program;
  return QStandardPaths::findExecutable(program);
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (lifetime_ == Lifetime::EndsWithProgram) Terminate();
  else if (pid_ > 0) waitpid(pid_, nullptr, WNOHANG);  // no zombie when it has ended
  if (outputFd_ >= 0) close(outputFd_);
}

bool ChildProcess::Start(const QString& commandLine, const QString& workingFolder, Output output,
                         Lifetime lifetime) {
  startError_.clear();
  const QStringList args = SplitCommandLine(commandLine);
  if (args.isEmpty() || args.first().isEmpty()) {
    startError_ = QStringLiteral("命令行为空");
    return false;
  }
  const QString program = ProgramFile(args.first());
  if (program.isEmpty()) {
    startError_ = args.first() + QStringLiteral(": 找不到程序");
    return false;
  }
  // The encoded arguments must stay alive until fork, because argv points into their buffers.
  std::vector<QByteArray> encoded;
  for (const QString& arg : args) encoded.push_back(arg.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& arg : encoded) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const QByteArray path = QFile::encodeName(program);
  const QByteArray folder = QFile::encodeName(workingFolder);

  int pipeEnds[2] = {-1, -1};
  if (output == Output::Piped && pipe2(pipeEnds, O_CLOEXEC) != 0) {
    startError_ = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  const int nullFd = output == Output::Hidden ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
  int report[2] = {-1, -1};
  // Without this pipe the start is judged by fork alone.
  const bool reporting = pipe2(report, O_CLOEXEC) == 0;
  const ChildSetup setup{path.constData(),
                         argv.data(),
                         folder.isEmpty() ? nullptr : folder.constData(),
                         output == Output::Piped ? pipeEnds[1] : nullFd,
                         lifetime == Lifetime::EndsWithProgram,
                         getpid(),
                         report[1]};
  const pid_t pid = fork();
  if (pid == 0) ExecChild(setup);
  // Saved at once, because the close calls below may change errno.
  const int forkError = errno;
  for (const int fd : {pipeEnds[1], nullFd, report[1]})
    if (fd >= 0) close(fd);  // the child holds its own copies
  int childError = 0;
  if (pid > 0 && reporting) {
    ssize_t got;
    do got = read(report[0], &childError, sizeof childError);
    while (got < 0 && errno == EINTR);
    // Zero bytes means exec closed the pipe; a short read is counted the same way.
    if (got != sizeof childError) childError = 0;  // closed by a successful exec
  }
  if (report[0] >= 0) close(report[0]);
  if (pid < 0 || childError != 0) {
    // A child that failed has already called _exit(127); waiting for it reaps it so it leaves no
    // zombie.
    if (pid > 0) waitpid(pid, nullptr, 0);
    if (pipeEnds[0] >= 0) close(pipeEnds[0]);
    startError_ = program + QStringLiteral(": ") +
                  QString::fromLocal8Bit(std::strerror(pid < 0 ? forkError : childError));
    return false;
  }
  if (outputFd_ >= 0) close(outputFd_);
  outputFd_ = pipeEnds[0];
  pid_ = pid;
  exitCode_ = -1;
  lifetime_ = lifetime;
  return true;
}

void ChildProcess::Reap(int status) {
  // A program ended by a signal gives -1, the same as one that never started.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  pid_ = -1;
}

bool ChildProcess::IsRunning() {
  if (pid_ <= 0) return false;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == 0) return true;
  if (done == pid_) Reap(status);
  else pid_ = -1;
  return false;
}

int ChildProcess::WaitForExit() {
  while (IsRunning()) AppClock().SleepMs(20);
  return exitCode_;
}

void ChildProcess::Terminate() {
  if (!IsRunning()) return;
  kill(pid_, SIGTERM);
  // Real time, not the application clock: the program ends in the world's time.
  for (int waited = 0; waited < kGraceMs; waited += kGraceStepMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kGraceStepMs));
    if (!IsRunning()) return;
  }
  kill(pid_, SIGKILL);
  int status = 0;
  pid_t done;
  // Blocks until the kill takes effect, and tries again when a signal interrupts the wait.
  do done = waitpid(pid_, &status, 0);
  while (done < 0 && errno == EINTR);
  if (done == pid_) Reap(status);
  else pid_ = -1;
}

ChildProcess::Read ChildProcess::ReadOutput(QByteArray* block, int maxBytes, int waitMs) {
  if (outputFd_ < 0) return Read::End;
  pollfd watched{outputFd_, POLLIN, 0};
  const int ready = poll(&watched, 1, waitMs);
  if (ready == 0) return Read::Nothing;
  // An interrupted poll counts as nothing yet, so the caller polls again; any other error ends the
  // output.
  if (ready < 0) return errno == EINTR ? Read::Nothing : Read::End;
  block->resize(maxBytes);
  const ssize_t got = read(outputFd_, block->data(), static_cast<size_t>(maxBytes));
  if (got < 0 && errno == EINTR) return Read::Nothing;
  // Zero means end of file: every holder of the write end has closed it. The descriptor is closed
  // so that later calls return End at once.
  if (got <= 0) {
    close(outputFd_);
    outputFd_ = -1;
    return Read::End;
  }
  block->resize(static_cast<qsizetype>(got));
  return Read::Data;
}

int RunAndWait(const QString& commandLine, const QString& workingFolder,
               ChildProcess::Output output, ChildProcess::Lifetime lifetime) {
  ChildProcess process;
  if (!process.Start(commandLine, workingFolder, output, lifetime)) return -1;
  return process.WaitForExit();
}

int RunWatchingOutput(const QString& commandLine, const OutputWatch& watch) {
  ChildProcess process;
  if (!process.Start(commandLine, watch.workingFolder, ChildProcess::Output::Piped)) return -1;
  QByteArray block;
  bool reading = true;
  for (;;) {
    // Once keepReading says false, reading stays false; blocks are still read and dropped so the
    // pipe never fills, and keepReading is still called each round.
    reading = (!watch.keepReading || watch.keepReading()) && reading;
    const ChildProcess::Read read = process.ReadOutput(&block, kOutputBlockBytes, kPollMs);
    if (read == ChildProcess::Read::End) break;
    if (read == ChildProcess::Read::Data && reading && watch.onBlock) watch.onBlock(block);
  }
  // The output can close while the program still runs; the wait still calls keepReading.
  while (process.IsRunning()) {
    if (watch.keepReading) watch.keepReading();
    AppClock().SleepMs(kPollMs);
  }
  return process.ExitCode();
}

int RunUntilCancelled(const QString& commandLine, const std::function<bool()>& cancelled) {
  ChildProcess process;
  if (!process.Start(commandLine, {}, ChildProcess::Output::Hidden)) return -1;
  while (process.IsRunning()) {
    if (cancelled && cancelled()) {
      // Terminate can block for up to its two-second grace time before this returns.
      process.Terminate();
      return -1;
    }
    AppClock().SleepMs(kPollMs);
  }
  return process.ExitCode();
}

}  // namespace platform
