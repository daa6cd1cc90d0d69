#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/process_runner.h"

namespace platform {

// Writes a batch file: its lines ended by CR LF, in the system code page. Text that the code page
// cannot hold (a folder name outside it) is written in UTF-8 behind a byte-order mark instead, so
// every path still reaches the programs it names.
bool WriteBatchFile(const QString& path, const QStringList& lines);

// The command lines of a batch file written by WriteBatchFile: every non-empty line but the
// "chcp" ones; nothing when it cannot be read.
std::optional<QStringList> ReadBatchCommands(const QString& path);

// Runs batch command lines in turn without a shell, each split as the command-line rules say and
// waited for, its output hidden or, with a watch, read by it. The exit code of the last; -1 when
// none ran.
int RunBatchCommands(const QStringList& commands, const OutputWatch* watch = nullptr);
// The same, each run with RunUntilCancelled: -1 at once when `cancelled` says so.
int RunBatchCommandsUntilCancelled(const QStringList& commands, const std::function<bool()>& cancelled);

}  // namespace platform
