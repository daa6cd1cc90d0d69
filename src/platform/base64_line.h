#pragma once

#include <QByteArray>

namespace platform {

// Base64 (RFC 2045 alphabet) on one line: where an encoder would break the line after every 76
// output characters, a "_" stands instead.
QByteArray Base64OneLine(const QByteArray& data);

}  // namespace platform
