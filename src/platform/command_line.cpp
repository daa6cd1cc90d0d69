#include "platform/command_line.h"

namespace platform {
namespace {

bool IsBlank(QChar c) { return c == ' ' || c == '\t'; }

QString ProgramName(const QString& line, qsizetype* at) {
  QString name;
  bool quoted = false;
  for (; *at < line.size(); ++*at) {
    const QChar c = line[*at];
    if (c == '"') {
      quoted = !quoted;
    } else if (IsBlank(c) && !quoted) {
      break;
    } else {
      name += c;
    }
  }
  return name;
}

}  // namespace

QStringList SplitCommandLine(const QString& line) {
  QStringList args;
  qsizetype i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size()) return args;
  args << ProgramName(line, &i);

  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    QString arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      const QChar c = line[i];
      if (c == '\\') {
        qsizetype slashes = 0;
        while (i < line.size() && line[i] == '\\') ++slashes, ++i;
        if (i < line.size() && line[i] == '"') {
          arg += QString(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg += QString(slashes, '\\');
        }
        continue;
      }
      if (c == '"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += c;
      ++i;
    }
    args << arg;
  }
  return args;
}

QString Quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

}  // namespace platform
