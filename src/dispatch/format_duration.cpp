/*
 * Builds the duration text from a second count; 3600 gives "1时 0分 0秒 ", since minutes follow any
 * hours.
 */
#include "dispatch/format_duration.h"

namespace dispatch {

QString FormatDuration(qint32 s) {
  QString text;
  const qint32 hours = s / 3600;
  if (hours > 0) text += QString::number(hours) + "时 ";
  s %= 3600;
  if (hours > 0 || s / 60 != 0) text += QString::number(s / 60) + "分 ";
  return text + QString::number(s % 60) + "秒 ";
}

}  // namespace dispatch
