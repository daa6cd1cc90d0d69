#pragma once

#include <QString>

namespace platform {

// Bytes free to the user on the file system that holds `path` (its nearest existing ancestor);
// -1 when it cannot be read.
qint64 FreeSpace(const QString& path);

}  // namespace platform
