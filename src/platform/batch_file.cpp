/*
 * Writes batch files in the system code page, or in UTF-8 behind a byte-order mark when the code
 * page cannot hold the text, and reads their command lines back. It runs those lines one by one
 * through the process runner, with an optional output watch or a cancel check.
 */
#include "platform/batch_file.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include "platform/locale_codepage.h"
#include "platform/process_runner.h"

namespace platform {
namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

bool IsCodePageLine(const QString& line) {
  return line.trimmed().startsWith(QLatin1String("chcp"), Qt::CaseInsensitive);
}

}  // namespace

bool WriteBatchFile(const QString& path, const QStringList& lines) {
  const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  const QByteArray ansi = ToAnsi(text);
  // The code page is used only when its bytes decode back to exactly the same text. Any character
  // lost on that round trip switches the whole file to UTF-8.
  const QByteArray bytes =
      FromAnsi(ansi) == text ? ansi : QByteArray(kUtf8Mark) + text.toUtf8();
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

std::optional<QStringList> ReadBatchCommands(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  // A file that starts with the mark is read as UTF-8 after skipping its three mark bytes; any
  // other file is read in the code page. This mirrors the choice WriteBatchFile made.
  const QString text = bytes.startsWith(kUtf8Mark) ? QString::fromUtf8(bytes.mid(3)) : FromAnsi(bytes);
  static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList commands;
  for (const QString& line : text.split(kLineBreak))
    if (!line.trimmed().isEmpty() && !IsCodePageLine(line)) commands << line;
  return commands;
}

int RunBatchCommands(const QStringList& commands, const OutputWatch* watch) {
  int exitCode = -1;
  // A failing command does not stop the rest, and only the last exit code is returned.
  for (const QString& line : commands)
    exitCode = watch ? RunWatchingOutput(line, *watch)
                     : RunAndWait(line, {}, ChildProcess::Output::Hidden);  // a hidden window
  return exitCode;
}

int RunBatchCommandsUntilCancelled(const QStringList& commands, const std::function<bool()>& cancelled) {
  int exitCode = -1;
  for (const QString& line : commands) {
    exitCode = RunUntilCancelled(line, cancelled);
    // The check runs after each command, so a cancel during the last command still gives -1
    // instead of that command's exit code.
    if (cancelled && cancelled()) return -1;
  }
  return exitCode;
}

}  // namespace platform
