#include "platform/file_version.h"

#include <QFile>

namespace platform {
namespace {

// Version resources are small, near the end of a program; a larger file is read no further.
constexpr qint64 kMostBytesRead = 64 * 1024 * 1024;
constexpr qsizetype kLongestVersion = 64;

// The text after a mark, up to its zero terminator; the first non-empty one.
QString NoteVersion(const QByteArray& bytes) {
  const QByteArray mark(kVersionNoteMark);
  for (qsizetype at = bytes.indexOf(mark); at >= 0; at = bytes.indexOf(mark, at + 1)) {
    const qsizetype start = at + mark.size();
    const qsizetype end = bytes.indexOf('\0', start);
    if (end > start && end - start <= kLongestVersion)
      return QString::fromLatin1(bytes.mid(start, end - start));
  }
  return {};
}

// In a version resource the key "FileVersion" (UTF-16, zero-terminated) is followed by padding
// to a 32-bit boundary and the value, also UTF-16 and zero-terminated.
QString ResourceVersion(const QByteArray& bytes) {
  const QString key = QStringLiteral("FileVersion");
  const QByteArray pattern(reinterpret_cast<const char*>(key.utf16()), key.size() * 2);
  for (qsizetype at = bytes.indexOf(pattern); at >= 0; at = bytes.indexOf(pattern, at + 1)) {
    qsizetype pos = at + pattern.size() + 2;  // past the terminator
    while (pos + 1 < bytes.size() && bytes[pos] == '\0' && bytes[pos + 1] == '\0') pos += 2;
    QString value;
    for (; pos + 1 < bytes.size() && value.size() <= kLongestVersion; pos += 2) {
      const char16_t c = static_cast<unsigned char>(bytes[pos]) |
                         static_cast<char16_t>(static_cast<unsigned char>(bytes[pos + 1]) << 8);
      if (c == 0) break;
      value += QChar(c);
    }
    if (!value.isEmpty() && value.size() <= kLongestVersion) return value;
  }
  return {};
}

}  // namespace

QString FileVersion(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.read(kMostBytesRead);
  if (bytes.startsWith("MZ")) return ResourceVersion(bytes);
  return NoteVersion(bytes);
}

}  // namespace platform
