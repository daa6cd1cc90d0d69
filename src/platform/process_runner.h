#pragma once

#include <QString>
#include <sys/types.h>

namespace platform {

// A child process started from a Windows-style command line, without a shell: the line is split
// into arguments (see SplitCommandLine) and the program is looked up on PATH.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // False when the program cannot be started. A hidden program's output goes nowhere.
  enum class Output { Inherited, Hidden };
  bool Start(const QString& commandLine, const QString& workingFolder = {},
             Output output = Output::Inherited);
  bool IsRunning();
  // Polls on the application clock until the process ends; returns its exit code.
  int WaitForExit();
  void Terminate();
  // The exit code once ended; -1 when it never started or was ended by a signal.
  int ExitCode() const { return exitCode_; }

 private:
  void Reap(int status);
  pid_t pid_ = -1;
  int exitCode_ = -1;
};

// Starts the command line and waits for it; -1 when it cannot start.
int RunAndWait(const QString& commandLine, const QString& workingFolder = {},
               ChildProcess::Output output = ChildProcess::Output::Inherited);

}  // namespace platform
