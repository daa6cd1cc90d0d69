#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Writes a batch file: its lines ended by CR LF, in the system code page. Text that the code page
// cannot hold (a folder name outside it) is written in UTF-8 behind a byte-order mark instead, so
// every path still reaches the programs it names.
bool WriteBatchFile(const QString& path, const QStringList& lines);

// Runs a batch file written by WriteBatchFile, without a shell: "chcp" lines are skipped, every
// other non-empty line runs as one command line (split as the command-line rules say), its output
// hidden, and is waited for. The exit code of the last command; -1 when the file cannot be read or
// none ran.
int RunBatchFile(const QString& path);

}  // namespace platform
