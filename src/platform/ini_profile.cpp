/*
 * Keeps a profile file as a list of text lines. Each public call reads the whole file afresh and
 * finds the section and key through Locate; a change edits that list and writes all of it back.
 * Lines that Locate does not match, such as comments and blank lines, pass through writes
 * untouched, and every line is written ending in CR LF.
 */
#include "platform/ini_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {
namespace {

bool IsSectionLine(const QString& trimmed) { return trimmed.startsWith('['); }

QString SectionName(const QString& trimmed) {
  const int close = trimmed.indexOf(']');
  // A header without "]" takes everything after "["; "[Main]" gives close 5 and mid(1, 4), which
  // is "Main".
  return trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

// Splits "key=value"; false for lines without "=" and for comments.
bool SplitKeyLine(const QString& line, QString* key, QString* value) {
  const QString trimmed = line.trimmed();
  // Lines starting with ";" are comments and never keys.
  if (trimmed.isEmpty() || trimmed.startsWith(';')) return false;
  const int eq = trimmed.indexOf('=');
  if (eq < 0) return false;
  *key = trimmed.left(eq).trimmed();
  *value = trimmed.mid(eq + 1).trimmed();
  return true;
}

QString Unquoted(const QString& value) {
  // Only a matching pair is stripped: a value of x inside double quotes gives x, while a quote on
  // one side only stays.
  if (value.size() >= 2 && ((value.startsWith('"') && value.endsWith('"')) ||
                            (value.startsWith('\'') && value.endsWith('\''))))
    return value.mid(1, value.size() - 2);
  return value;
}

bool SameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

IniProfile::IniProfile(QString path, bool ownerOnly) : path_(std::move(path)), ownerOnly_(ownerOnly) {}

QStringList IniProfile::ReadLines() const {
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(file.readAll());
  // A leading byte order mark would otherwise become part of the first line.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // Turning CR LF into LF lets one split handle both kinds of line end.
  text.replace("\r\n", "\n");
  QStringList lines = text.split('\n');
  // A final line end leaves an empty last entry; dropping it keeps each write from adding a blank
  // line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

bool IniProfile::WriteLines(const QStringList& lines) {
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Permissions are set before any data is written.
  if (ownerOnly_ && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return false;
  QByteArray data;
  for (const QString& line : lines) data += line.toUtf8() + "\r\n";
  // QSaveFile writes a temporary file that commit puts in place, so on a short write or a failed
  // commit the old file stays as it was.
  return file.write(data) == data.size() && file.commit();
}

IniProfile::Located IniProfile::Locate(const QStringList& lines, const QString& section,
                                       const QString& key) {
  Located found;
  bool inSection = false;
  for (int i = 0; i < lines.size(); ++i) {
    const QString trimmed = lines[i].trimmed();
    if (IsSectionLine(trimmed)) {
      // Only the first section with the name counts: the next header ends the scan, so a later
      // duplicate is never read or changed.
      if (inSection) break;
      inSection = SameName(SectionName(trimmed), section);
      // For a section without keys, the end stays just after its header, which is where Write
      // inserts.
      if (inSection) found.sectionLine = i, found.sectionEnd = i + 1;
      continue;
    }
    if (!inSection) continue;
    QString name, value;
    if (!SplitKeyLine(lines[i], &name, &value)) continue;
    // The end moves past key lines only, so comments or blank lines after the last key fall
    // outside the section's range.
    found.sectionEnd = i + 1;
    // The first matching key wins; a null key, as HasSection and Keys pass, matches none.
    if (found.keyLine < 0 && !key.isNull() && SameName(name, key)) found.keyLine = i;
  }
  return found;
}

QString IniProfile::Read(const QString& section, const QString& key,
                         const QString& fallback) const {
  const QStringList lines = ReadLines();
  const Located at = Locate(lines, section, key);
  if (at.keyLine < 0) return fallback;
  QString name, value;
  SplitKeyLine(lines[at.keyLine], &name, &value);
  return Unquoted(value);
}

bool IniProfile::HasSection(const QString& section) const {
  return Locate(ReadLines(), section, QString()).sectionLine >= 0;
}

bool IniProfile::HasKey(const QString& section, const QString& key) const {
  return Locate(ReadLines(), section, key).keyLine >= 0;
}

QStringList IniProfile::Keys(const QString& section) const {
  const QStringList lines = ReadLines();
  const Located at = Locate(lines, section, QString());
  QStringList keys;
  // The second condition gives an empty list when the section is missing.
  for (int i = at.sectionLine + 1; at.sectionLine >= 0 && i < at.sectionEnd; ++i) {
    QString name, value;
    if (SplitKeyLine(lines[i], &name, &value)) keys << name;
  }
  return keys;
}

bool IniProfile::Write(const QString& section, const QString& key, const QString& value) {
  QStringList lines = ReadLines();
  const Located at = Locate(lines, section, key);
  // The value is stored exactly as given, but Read strips a surrounding pair of quotes, so a value
  // written inside quotes reads back without them.
  const QString line = key + '=' + value;
  if (at.keyLine >= 0) {
    lines[at.keyLine] = line;
  } else if (at.sectionLine >= 0) {
    lines.insert(at.sectionEnd, line);
  } else {
    lines << '[' + section + ']' << line;
  }
  return WriteLines(lines);
}

bool IniProfile::AddSection(const QString& section) {
  QStringList lines = ReadLines();
  if (Locate(lines, section, QString()).sectionLine >= 0) return true;
  lines << '[' + section + ']';
  return WriteLines(lines);
}

bool IniProfile::RemoveKey(const QString& section, const QString& key) {
  QStringList lines = ReadLines();
  const Located at = Locate(lines, section, key);
  if (at.keyLine < 0) return true;
  lines.removeAt(at.keyLine);
  return WriteLines(lines);
}

bool IniProfile::RemoveSection(const QString& section) {
  QStringList lines = ReadLines();
  const Located at = Locate(lines, section, QString());
  if (at.sectionLine < 0) return true;
  // Removes the header through the last key line, including comments between keys; comments after
  // the last key remain.
  lines.erase(lines.begin() + at.sectionLine, lines.begin() + at.sectionEnd);
  return WriteLines(lines);
}

}  // namespace platform
