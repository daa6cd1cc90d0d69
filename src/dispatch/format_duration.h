#pragma once

#include <QString>

namespace dispatch {

// "1时 2分 5秒 ": hours only when there are any, minutes after hours or when there are any,
// seconds always; every part followed by one blank.
QString FormatDuration(qint32 seconds);

}  // namespace dispatch
