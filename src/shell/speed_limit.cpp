/*
 * The speed-limit list's fixed entries and their conversion to a byte rate for the shared
 * controls.
 */
#include "shell/speed_limit.h"

namespace app {

const QStringList& SpeedLimitEntries() {
  static const QStringList entries = {"无限制", "10000", "5000", "3000", "2000", "1000", "800",
                                      "500",    "400",   "300",  "250",  "200",  "180",  "150",
                                      "128",    "120",   "110",  "100",  "90",   "80",   "70",
                                      "60",     "50",    "40",   "30",   "20",   "10"};
  return entries;
}

qint64 SpeedLimitForText(const QString& text) {
  if (text == "无限制") return -1;
  bool ok = false;
  // Appending "000" multiplies by 1000 as text, so "128" gives 128000. An unreadable text also
  // gives -1, the same as no limit.
  const qint64 limit = (text + "000").toLongLong(&ok);
  return ok ? limit : -1;
}

}  // namespace app
