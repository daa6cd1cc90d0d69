#include "platform/process_runner.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "platform/clock.h"
#include "platform/command_line.h"

extern char** environ;

namespace platform {

namespace {

constexpr int kOutputBlockBytes = 256;
constexpr int kPollMs = 100;

}  // namespace

ChildProcess::~ChildProcess() {
  // Never leave a zombie behind; the child itself may go on running.
  if (pid_ > 0) waitpid(pid_, nullptr, WNOHANG);
  if (outputFd_ >= 0) close(outputFd_);
}

bool ChildProcess::Start(const QString& commandLine, const QString& workingFolder, Output output) {
  const QStringList args = SplitCommandLine(commandLine);
  if (args.isEmpty() || args.first().isEmpty()) return false;
  std::vector<QByteArray> encoded;
  for (const QString& arg : args) encoded.push_back(arg.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& arg : encoded) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const QByteArray folder = workingFolder.toLocal8Bit();
  if (!folder.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
  if (output == Output::Hidden) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  int pipeEnds[2] = {-1, -1};
  if (output == Output::Piped) {
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return false;
    }
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  }
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);  // the child holds its own copy
  if (rc != 0) {
    if (pipeEnds[0] >= 0) close(pipeEnds[0]);
    return false;
  }
  if (outputFd_ >= 0) close(outputFd_);
  outputFd_ = pipeEnds[0];
  // posix_spawnp reports a failed exec as exit code 127 of the child.
  pid_ = pid;
  exitCode_ = -1;
  return true;
}

void ChildProcess::Reap(int status) {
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
  if (pid_ > 0) kill(pid_, SIGTERM);
}

ChildProcess::Read ChildProcess::ReadOutput(QByteArray* block, int maxBytes, int waitMs) {
  if (outputFd_ < 0) return Read::End;
  pollfd watched{outputFd_, POLLIN, 0};
  const int ready = poll(&watched, 1, waitMs);
  if (ready == 0) return Read::Nothing;
  if (ready < 0) return errno == EINTR ? Read::Nothing : Read::End;
  block->resize(maxBytes);
  const ssize_t got = read(outputFd_, block->data(), static_cast<size_t>(maxBytes));
  if (got < 0 && errno == EINTR) return Read::Nothing;
  if (got <= 0) {
    close(outputFd_);
    outputFd_ = -1;
    return Read::End;
  }
  block->resize(static_cast<qsizetype>(got));
  return Read::Data;
}

int RunAndWait(const QString& commandLine, const QString& workingFolder,
               ChildProcess::Output output) {
  ChildProcess process;
  if (!process.Start(commandLine, workingFolder, output)) return -1;
  return process.WaitForExit();
}

int RunWatchingOutput(const QString& commandLine, const OutputWatch& watch) {
  ChildProcess process;
  if (!process.Start(commandLine, watch.workingFolder, ChildProcess::Output::Piped)) return -1;
  QByteArray block;
  bool reading = true;
  for (;;) {
    reading = (!watch.keepReading || watch.keepReading()) && reading;
    const ChildProcess::Read read = process.ReadOutput(&block, kOutputBlockBytes, kPollMs);
    if (read == ChildProcess::Read::End) break;
    if (read == ChildProcess::Read::Data && reading && watch.onBlock) watch.onBlock(block);
  }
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
    if (cancelled && cancelled()) return -1;
    AppClock().SleepMs(kPollMs);
  }
  return process.ExitCode();
}

}  // namespace platform
