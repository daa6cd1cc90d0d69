/*
 * Splits command lines by the Windows argument rules and builds lines that split back into exactly
 * the values given. SplitCommandLine reads the program name with simple quote toggling, then reads
 * each argument with the backslash and quote rules. CommandLine quotes every value through
 * QuotedArgument, the inverse of those rules, and records the first value that cannot be carried;
 * from then on Line yields nothing.
 */
#include "platform/command_line.h"

namespace platform {
namespace {

bool IsBlank(QChar c) { return c == ' ' || c == '\t'; }

// Advances *at past the program name. Quotes toggle grouping and are dropped, and backslashes are
// kept as they stand.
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

// A value as one quoted argument; nothing when no line can carry it.
std::optional<QString> QuotedArgument(const QString& value) {
  QString quoted(QLatin1Char('"'));
  // Example: a, two backslashes, a quote, b becomes "a, five backslashes, quote, b", which the
  // splitter reads back as two backslashes and a literal quote.
  qsizetype slashes = 0;
  for (const QChar c : value) {
    // A NUL or a line break cannot survive inside one argument, so the whole value is refused.
    if (c == QChar::Null || c == '\r' || c == '\n') return std::nullopt;
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; elsewhere they stand alone.
    if (c == '"') quoted += QString(2 * slashes + 1, QLatin1Char('\\'));
    else quoted += QString(slashes, QLatin1Char('\\'));
    slashes = 0;
    quoted += c;
  }
  // Before the closing quote they are doubled too, or they would escape it.
  return quoted + QString(2 * slashes, QLatin1Char('\\')) + QLatin1Char('"');
}

}  // namespace

QStringList SplitCommandLine(const QString& line) {
  QStringList args;
  qsizetype i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  // An empty or blank-only line gives no arguments at all, not an empty program name.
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
          // An odd count makes the quote literal, and it is consumed here. An even count leaves
          // the quote for the branch below to toggle grouping. Example: three backslashes and a
          // quote give one backslash and a literal quote.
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
        // Inside quotes, "" gives one literal quote and grouping goes on.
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

CommandLine::CommandLine(const QString& program) {
  // A program name ends at its closing quote whatever stands before it: it cannot hold one.
  const bool carried = !program.contains(QLatin1Char('"')) && QuotedArgument(program).has_value();
  // The name is wrapped in quotes without escaping, since the program-name reader takes
  // backslashes literally and only a quote could end it early.
  if (carried) line_ = QLatin1Char('"') + program + QLatin1Char('"');
  else Refuse(program);
}

CommandLine& CommandLine::Text(const QString& fixed) {
  line_ += fixed;
  return *this;
}

CommandLine& CommandLine::Arg(const QString& value) {
  if (const std::optional<QString> quoted = QuotedArgument(value)) line_ += *quoted;
  else Refuse(value);
  return *this;
}

std::optional<QString> CommandLine::Line() const {
  // Any refusal, even of a single Arg, withholds the whole line, although line_ still holds the
  // parts that were accepted.
  if (!refusal_.isEmpty()) return std::nullopt;
  return line_;
}

void CommandLine::Refuse(const QString& value) {
  // Only the first refused value is reported; later refusals keep that message.
  if (!refusal_.isEmpty()) return;
  // The value is cut to 120 characters, and NUL and line breaks are shown as escapes, so the log
  // entry stays on one line.
  constexpr qsizetype kShown = 120;
  QString shown = value.left(kShown);
  shown.replace(QChar::Null, QStringLiteral("\\0")).replace('\r', QStringLiteral("\\r"))
      .replace('\n', QStringLiteral("\\n"));
  refusal_ = QStringLiteral("命令行无法完整表示此值,不予运行: ") + shown +
             (value.size() > kShown ? QStringLiteral("…") : QString());
}

}  // namespace platform
