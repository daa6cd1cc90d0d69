#pragma once

#include <QByteArray>

namespace platform {

// Lower-case hexadecimal MD5 digest (32 characters).
QByteArray Md5Hex(const QByteArray& data);

}  // namespace platform
