#pragma once

#include <QString>
#include <QStringList>

#include "platform/process_runner.h"

namespace platform {

// Writes a batch file: its lines ended by CR LF, in the system code page. Text that the code page
// cannot hold (a folder name outside it) is written in UTF-8 behind a byte-order mark instead, so
// every path still reaches the programs it names.
bool WriteBatchFile(const QString& path, const QStringList& lines);

// Runs a batch file written by WriteBatchFile, without a shell: "chcp" lines are skipped, every
// other non-empty line runs as one command line (split as the command-line rules say), its output
// hidden or, with a watch, read by it, and is waited for. The exit code of the last command; -1
// when the file cannot be read or none ran.
int RunBatchFile(const QString& path, const OutputWatch* watch = nullptr);
// The same, each command run with RunUntilCancelled: -1 at once when `cancelled` says so.
int RunBatchFileUntilCancelled(const QString& path, const std::function<bool()>& cancelled);

}  // namespace platform
