#pragma once

#include <QString>

namespace tasks {

// "1.50 GB", "2.00 MB", "1.00 KB" or "512B" (0 gives "0B", -1 gives "-1B").
QString FormatSize(qint64 bytes);
// n as four digits for 1 to 9999; any other value gives "0000".
QString Pad4(qint64 n);

}  // namespace tasks
