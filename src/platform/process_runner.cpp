#include "platform/process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "platform/clock.h"
#include "platform/command_line.h"

extern char** environ;

namespace platform {

ChildProcess::~ChildProcess() {
  // Never leave a zombie behind; the child itself may go on running.
  if (pid_ > 0) waitpid(pid_, nullptr, WNOHANG);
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
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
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

int RunAndWait(const QString& commandLine, const QString& workingFolder,
               ChildProcess::Output output) {
  ChildProcess process;
  if (!process.Start(commandLine, workingFolder, output)) return -1;
  return process.WaitForExit();
}

}  // namespace platform
