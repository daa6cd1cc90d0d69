#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace fuzz {

// Network text arrives in the system code page; pin it to 936 so every run reads bytes alike.
inline void PinCodePage() {
  static const bool pinned = qputenv("LC_ALL", "zh_CN.UTF-8");
  (void)pinned;
}

}  // namespace fuzz
