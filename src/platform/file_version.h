#pragma once

#include <QString>

namespace platform {

// Our own programs carry this text, followed by their version and a zero byte.
inline constexpr char kVersionNoteMark[] = "TESRA-FILE-VERSION=";

// The version a program file states: the "FileVersion" text of a Windows program's version
// resource, or the version note our own programs carry; empty when it states none or cannot be
// read.
QString FileVersion(const QString& path);

}  // namespace platform
