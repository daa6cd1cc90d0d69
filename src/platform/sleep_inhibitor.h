#pragma once

#include <QDBusUnixFileDescriptor>

namespace platform {

// Holds a logind "sleep" inhibitor lock for as long as it lives, so a suspend request is denied
// while the program runs. Without a system bus it holds nothing.
class SleepInhibitor {
 public:
  SleepInhibitor();
  bool Held() const { return lock_.isValid(); }

 private:
  QDBusUnixFileDescriptor lock_;
};

}  // namespace platform
