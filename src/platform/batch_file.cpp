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
  const QByteArray bytes =
      FromAnsi(ansi) == text ? ansi : QByteArray(kUtf8Mark) + text.toUtf8();
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

int RunBatchFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray bytes = file.readAll();
  const QString text = bytes.startsWith(kUtf8Mark) ? QString::fromUtf8(bytes.mid(3)) : FromAnsi(bytes);
  int exitCode = -1;
  static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
  for (const QString& line : text.split(kLineBreak)) {
    if (line.trimmed().isEmpty() || IsCodePageLine(line)) continue;
    exitCode = RunAndWait(line, {}, ChildProcess::Output::Hidden);  // a hidden window, as it were
  }
  return exitCode;
}

}  // namespace platform
