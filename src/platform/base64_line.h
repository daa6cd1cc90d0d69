#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Base64 (RFC 2045 alphabet) on one line: where an encoder would break the line after every 76
// output characters, a "_" stands instead.
QByteArray Base64OneLine(const QByteArray& data);
// A name of ASCII characters for a text: the one-line Base64 of its system code page bytes, with
// "/" as "_" so it stays one name.
QString Base64Name(const QString& text);

}  // namespace platform
