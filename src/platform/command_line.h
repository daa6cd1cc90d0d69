#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// Splits a command line into arguments by the Windows rules: blanks separate arguments, double
// quotes group, 2n backslashes before a quote give n backslashes and a quoting quote, 2n+1 give n
// backslashes and a literal quote, other backslashes are literal, and "" inside quotes is a
// literal quote. The program name (first argument) ends at the first blank outside quotes and
// takes backslashes literally.
QStringList SplitCommandLine(const QString& commandLine);

// A command line that SplitCommandLine splits back into exactly the program and the values it was
// given, whatever they hold: our own fixed text (option names, the blanks between arguments) and
// values quoted by the splitter's rules. A value that no line can carry (a NUL or a line break, a
// quote in the program's name) refuses the whole line: nothing of it may run.
class CommandLine {
 public:
  explicit CommandLine(const QString& program);

  // Our own text, taken as it stands.
  CommandLine& Text(const QString& fixed);
  // A value as one argument.
  CommandLine& Arg(const QString& value);

  // The line; nothing when a value was refused.
  std::optional<QString> Line() const;
  // Why the line was refused, for a log line; empty when it was not.
  QString Refusal() const { return refusal_; }

 private:
  void Refuse(const QString& value);

  QString line_;
  QString refusal_;
};

}  // namespace platform
