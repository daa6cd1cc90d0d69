#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace integration {

// Sets LC_ALL for the life of the object, so code-page conversions do not depend on the machine.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name)
      : hadValue_(qEnvironmentVariableIsSet("LC_ALL")), oldValue_(qgetenv("LC_ALL")) {
    qputenv("LC_ALL", name);
  }
  ~ScopedLocale() {
    if (hadValue_)
      qputenv("LC_ALL", oldValue_);
    else
      qunsetenv("LC_ALL");
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  bool hadValue_;
  QByteArray oldValue_;
};

}  // namespace integration
