#pragma once

#include <QString>

namespace platform {

// Puts `from` in the place of `to` in one step: whoever looks finds the old file or the new one,
// never neither (a remove before a rename leaves a moment, and a failed rename, without either).
bool ReplaceFile(const QString& from, const QString& to);

}  // namespace platform
