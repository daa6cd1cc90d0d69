#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Splits a command line into arguments by the Windows rules: blanks separate arguments, double
// quotes group, 2n backslashes before a quote give n backslashes and a quoting quote, 2n+1 give n
// backslashes and a literal quote, other backslashes are literal, and "" inside quotes is a
// literal quote. The program name (first argument) ends at the first blank outside quotes and
// takes backslashes literally.
QStringList SplitCommandLine(const QString& commandLine);

// A path as one argument of such a command line: in double quotes (paths hold none).
QString Quoted(const QString& path);

}  // namespace platform
