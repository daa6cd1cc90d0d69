#pragma once

#include <QString>
#include <optional>

#include "platform/ini_profile.h"

namespace platform {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine };

// The program's registry: one profile file whose sections are named "HIVE\Key".
class RegistryKey {
 public:
  // Opening without creation fails when the key does not exist; opening with creation fails when
  // the registry file cannot be written (no write access).
  static std::optional<RegistryKey> Open(Hive hive, const QString& key, bool create);

  QString ReadString(const QString& name) const;
  bool HasValue(const QString& name) const;
  bool WriteString(const QString& name, const QString& value);
  bool DeleteValue(const QString& name);

 private:
  RegistryKey(QString section);
  QString section_;
  IniProfile file_;
};

QString RegistryFilePath();
QString HiveName(Hive hive);

}  // namespace platform
