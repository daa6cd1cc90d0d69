#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The entries of the speed-limit list: "无限制", then KB/s with 1 KB = 1000 bytes.
const QStringList& SpeedLimitEntries();

// Bytes per second for a list text: -1 for "无限制" and for a text that is no number.
qint64 SpeedLimitForText(const QString& text);

}  // namespace app
