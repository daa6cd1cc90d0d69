#include "platform/batch_file.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <optional>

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
  const QByteArray bytes =
      FromAnsi(ansi) == text ? ansi : QByteArray(kUtf8Mark) + text.toUtf8();
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

namespace {

// The command lines of a batch file written by WriteBatchFile; nothing when it cannot be read.
std::optional<QStringList> BatchCommands(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  const QString text = bytes.startsWith(kUtf8Mark) ? QString::fromUtf8(bytes.mid(3)) : FromAnsi(bytes);
  static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList commands;
  for (const QString& line : text.split(kLineBreak))
    if (!line.trimmed().isEmpty() && !IsCodePageLine(line)) commands << line;
  return commands;
}

}  // namespace

int RunBatchFile(const QString& path, const OutputWatch* watch) {
  const std::optional<QStringList> commands = BatchCommands(path);
  int exitCode = -1;
  for (const QString& line : commands.value_or(QStringList()))
    exitCode = watch ? RunWatchingOutput(line, *watch)
                     : RunAndWait(line, {}, ChildProcess::Output::Hidden);  // a hidden window
  return exitCode;
}

int RunBatchFileUntilCancelled(const QString& path, const std::function<bool()>& cancelled) {
  const std::optional<QStringList> commands = BatchCommands(path);
  int exitCode = -1;
  for (const QString& line : commands.value_or(QStringList())) {
    exitCode = RunUntilCancelled(line, cancelled);
    if (cancelled && cancelled()) return -1;
  }
  return exitCode;
}

}  // namespace platform
