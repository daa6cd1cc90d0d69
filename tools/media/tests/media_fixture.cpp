/*
 * Test helpers that run external programs, probe media with ffprobe, build joiner command lines
 * and hold each test's files in a temporary folder. RunProgram underlies Probe, and Probe backs
 * the duration, format, stream and packet readers, so a failed or hung probe shows up in them as
 * an empty result. JoinerArgs combines Salt and Digest over the first non-empty input's size.
 * MediaFolder owns a QTemporaryDir, and Copy, Write and Names all resolve names through Path
 * inside it.
 */
#include "media_fixture.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

namespace media_test {

namespace {

// "csv=p=0" prints each requested entry's values without a section prefix, one line per stream or
// packet. Any exit code other than 0, including -1 for a crash or timeout, yields an empty string.
QString Probe(const QString& file, const QString& entries) {
  const ProgramRun run =
      RunProgram(FFPROBE_EXE, {"-v", "error", "-show_entries", entries, "-of", "csv=p=0", file});
  return run.exitCode == 0 ? QString::fromUtf8(run.out).trimmed() : QString();
}

}  // namespace

ProgramRun RunProgram(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  ProgramRun run;
  // Generous: only a hung program ever reaches it.
  if (!process.waitForFinished(120000)) {
    process.kill();
    // After the kill, waiting lets the process be reaped before QProcess is destroyed; exitCode
    // stays at its default of -1.
    process.waitForFinished();
    ADD_FAILURE() << program.toStdString() << " did not finish";
    return run;
  }
  // A crash keeps exitCode at -1, so callers can tell it apart from a program that exited with an
  // error.
  if (process.exitStatus() == QProcess::NormalExit) run.exitCode = process.exitCode();
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

double Duration(const QString& file) {
  bool ok = false;
  const double seconds = Probe(file, "format=duration").toDouble(&ok);
  return ok ? seconds : -1;
}

QString FormatName(const QString& file) { return Probe(file, "format=format_name"); }

QStringList StreamKinds(const QString& file) {
  // SkipEmptyParts turns an empty probe result into an empty list instead of one empty string.
  return Probe(file, "stream=codec_type").split('\n', Qt::SkipEmptyParts);
}

QStringList ProbePackets(const QString& file) {
  return Probe(file, "packet=codec_type,dts_time").split('\n', Qt::SkipEmptyParts);
}

QString Salt(const QString& joiner) {
  // Lines "flvjoin_salt=…" without a section read as the general group.
  const QSettings ini(JOINER_SALTS_INI, QSettings::IniFormat);
  return ini.value(joiner + "_salt").toString();
}

QString Digest(qint64 firstSize, quint64 pair, const QString& salt) {
  const QByteArray text =
      QByteArray::number(firstSize) + QByteArray::number(pair) + salt.toLatin1();
  return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

QStringList JoinerArgs(const QString& joiner, const QString& out, const QStringList& inputs) {
  constexpr quint64 kPair = 4711;
  qint64 firstSize = 0;
  // The size taken is that of the first input with a non-zero size. A missing or empty file reads
  // as 0, so if every input is like that, 0 is used.
  for (const QString& input : inputs) {
    firstSize = QFileInfo(input).size();
    if (firstSize != 0) break;
  }
  return QStringList{out} + inputs +
         QStringList{"-r", QString::number(kPair), "-d", Digest(firstSize, kPair, Salt(joiner))};
}

MediaFolder::MediaFolder() { EXPECT_TRUE(dir_.isValid()); }

QString MediaFolder::Copy(const QString& demoPath, const QString& name) {
  const QString target = Path(name.isEmpty() ? QFileInfo(demoPath).fileName() : name);
  EXPECT_TRUE(QFile::copy(QStringLiteral(DEMO_MEDIA_DIR "/") + demoPath, target))
      << demoPath.toStdString();
  return target;
}

QStringList MediaFolder::CopyAll(const QStringList& demoPaths) {
  QStringList copies;
  for (const QString& demoPath : demoPaths) copies << Copy(demoPath);
  return copies;
}

QString MediaFolder::Write(const QString& name, const QByteArray& bytes) {
  QFile file(Path(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return file.fileName();
}

QString MediaFolder::Path(const QString& name) const { return dir_.filePath(name); }

QStringList MediaFolder::Names() const {
  // Hidden is included so a leftover dotfile temporary also breaks the comparison with the
  // expected names.
  QStringList names = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
  names.sort();
  return names;
}

QStringList SortedNames(const QStringList& paths) {
  QStringList names;
  for (const QString& path : paths) names << QFileInfo(path).fileName();
  names.sort();
  return names;
}

}  // namespace media_test
