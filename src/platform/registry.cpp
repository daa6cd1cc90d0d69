/*
 * Keeps registry-style keys in one profile file under ConfigHome, each key a section named
 * "HIVE\Key": Hive::CurrentUser with key Software\X becomes section HKEY_CURRENT_USER\Software\X.
 * A RegistryKey holds only its section name and its IniProfile, and passes every read and write on
 * to the profile.
 */
#include "platform/registry.h"

#include "platform/paths.h"

namespace platform {

QString RegistryFilePath() { return ConfigHome() + "qorvi/registry.ini"; }

QString HiveName(Hive hive) {
  switch (hive) {
    case Hive::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case Hive::CurrentUser:
      return "HKEY_CURRENT_USER";
    case Hive::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
  }
  // Reached only for a value outside the enum; the empty name then gives a section such as "\Key".
  return {};
}

RegistryKey::RegistryKey(QString section)
    : section_(std::move(section)), file_(RegistryFilePath(), true) {}

std::optional<RegistryKey> RegistryKey::Open(Hive hive, const QString& key, bool create) {
  RegistryKey opened(HiveName(hive) + '\\' + key);
  if (create) {
    if (!opened.file_.AddSection(opened.section_)) return std::nullopt;
  } else if (!opened.file_.HasSection(opened.section_)) {
    return std::nullopt;
  }
  return opened;
}

QString RegistryKey::ReadString(const QString& name) const { return file_.Read(section_, name); }

bool RegistryKey::HasValue(const QString& name) const { return file_.HasKey(section_, name); }

bool RegistryKey::WriteString(const QString& name, const QString& value) {
  return file_.Write(section_, name, value);
}

bool RegistryKey::DeleteValue(const QString& name) { return file_.RemoveKey(section_, name); }

}  // namespace platform
