#pragma once

#include <QString>

namespace platform {

// The most bytes a file name may hold on Linux.
inline constexpr qsizetype kMaxNameBytes = 255;

// One file name made from outside text: "/" and zero characters become "_", and a name that is
// empty or only dots ("." and "..") gets "_" for each character, so it never leaves its folder.
// While the name or its 936 form needs more than `maxBytes` bytes of UTF-8, whole characters are
// cut from just before its last `keptTail` characters (from its start when the tail is all of it),
// so a segment number and an extension there survive.
QString FitName(const QString& name, qsizetype maxBytes = kMaxNameBytes, qsizetype keptTail = 0);

}  // namespace platform
