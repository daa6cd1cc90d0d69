#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// A profile file in the classic "[section] key=value" form. Section and key names match without
// regard to case, a missing file, section or key reads as the default, and every write reaches
// the file at once (other lines, comments and order are kept). Files are UTF-8.
class IniProfile {
 public:
  // An owner-only file is readable and writable by its owner alone (it may hold a secret).
  explicit IniProfile(QString path, bool ownerOnly = false);

  const QString& Path() const { return path_; }

  QString Read(const QString& section, const QString& key, const QString& fallback = {}) const;
  bool HasSection(const QString& section) const;
  bool HasKey(const QString& section, const QString& key) const;
  QStringList Keys(const QString& section) const;

  // Each returns false when the file cannot be written.
  bool AddSection(const QString& section);
  bool Write(const QString& section, const QString& key, const QString& value);
  bool RemoveKey(const QString& section, const QString& key);
  bool RemoveSection(const QString& section);

 private:
  struct Located {
    int sectionLine = -1;  // line of "[section]"
    int sectionEnd = -1;   // one past the section's last key line
    int keyLine = -1;
  };
  QStringList ReadLines() const;
  bool WriteLines(const QStringList& lines);
  static Located Locate(const QStringList& lines, const QString& section, const QString& key);

  QString path_;
  bool ownerOnly_ = false;
};

}  // namespace platform
