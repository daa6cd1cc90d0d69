#include "tasks/format.h"

namespace tasks {

QString FormatSize(qint64 n) {
  constexpr qint64 kKiB = 1024, kMiB = kKiB * 1024, kGiB = kMiB * 1024;
  // Integer division truncates toward zero, so negative sizes fall through to bytes.
  if (n / kGiB > 0) return QString::asprintf("%.2f GB", static_cast<double>(n) / kGiB);
  if (n / kMiB > 0) return QString::asprintf("%.2f MB", static_cast<double>(n) / kMiB);
  if (n / kKiB > 0) return QString::asprintf("%.2f KB", static_cast<double>(n) / kKiB);
  return QString::number(n) + "B";
}

QString Pad4(qint64 n) {
  if (n < 1 || n > 9999) return "0000";
  return QString::number(n).rightJustified(4, '0');
}

}  // namespace tasks
