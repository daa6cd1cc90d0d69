#pragma once

#include <QString>

namespace bench {

// An FLV head followed by a hole up to `size` bytes: the program's checks see media, the disk
// holds almost nothing, and the service reads it at no cost.
bool WriteSparseFlv(const QString& path, qint64 size);

}  // namespace bench
