#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <optional>

namespace postproc {

// Held while "tbing.bat" is written and read back: the automatic merge and the merge window share
// the file, and neither may write it between the other's write and start.
std::mutex& BatchFileLock();

// Writes the batch file under the lock and gives back the command lines to run, as read from it;
// nothing when it cannot be written or `keepWaiting` (asked while the other merge holds the lock)
// gives up.
std::optional<QStringList> WriteBatchForRun(const QString& path, const QStringList& lines,
                                            const std::function<bool()>& keepWaiting = {});

}  // namespace postproc
