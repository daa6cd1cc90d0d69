#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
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

  // False when the program cannot be started, StartError telling why. A hidden program's output
  // goes nowhere; a piped one's (standard output and error) is read with ReadOutput. A program
  // that ends with this one is ended by the kernel when the thread that started it ends, however
  // that happens, and by this object when it goes; one that lives on (an upgrade, a restarted
  // copy, a desktop opener) is left to run.
  enum class Output { Inherited, Hidden, Piped };
  enum class Lifetime { EndsWithProgram, LivesOn };
  bool Start(const QString& commandLine, const QString& workingFolder = {},
             Output output = Output::Inherited, Lifetime lifetime = Lifetime::EndsWithProgram);
  QString StartError() const { return startError_; }
  bool IsRunning();
  // Polls on the application clock until the process ends; returns its exit code.
  int WaitForExit();
  // Asks the process to end (SIGTERM), ends it after a grace time (SIGKILL) and reaps it.
  void Terminate();
  // Up to `maxBytes` of a piped program's output, waiting at most `waitMs` for some.
  enum class Read { Data, Nothing, End };
  Read ReadOutput(QByteArray* block, int maxBytes, int waitMs);
  // The exit code once ended; -1 when it never started or was ended by a signal.
  int ExitCode() const { return exitCode_; }

 private:
  void Reap(int status);
  pid_t pid_ = -1;
  int exitCode_ = -1;
  Lifetime lifetime_ = Lifetime::EndsWithProgram;
  QString startError_;
  int outputFd_ = -1;  // the read end of a piped program's output
};

// Starts the command line and waits for it; -1 when it cannot start.
int RunAndWait(const QString& commandLine, const QString& workingFolder = {},
               ChildProcess::Output output = ChildProcess::Output::Inherited,
               ChildProcess::Lifetime lifetime = ChildProcess::Lifetime::EndsWithProgram);

// Watches a program's output while it runs.
struct OutputWatch {
  std::function<void(const QByteArray& block)> onBlock;  // each block read, at most 256 bytes
  // Asked between reads (at least every 100 ms), until the program ends; false: no more blocks.
  std::function<bool()> keepReading;
  QString workingFolder;
};
// Starts the command line with its output piped and hands its blocks to the watch until it
// closes or the watch stops reading; then waits for the program in every case, still draining its
// output (a full pipe would stop it) and still asking the watch, so a window stays alive; -1 when
// it cannot start.
int RunWatchingOutput(const QString& commandLine, const OutputWatch& watch);

// Starts the command line hidden and polls it every 100 ms: its exit code when it ends, or -1 when
// it cannot start or `cancelled` says so (the program is then ended).
int RunUntilCancelled(const QString& commandLine, const std::function<bool()>& cancelled);

}  // namespace platform
