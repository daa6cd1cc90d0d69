/*
 * Gives a paused or ended live recording a free numbered name beside its target, and can hand the
 * saved file to a remux tool. SaveRecording picks which file to move, asks NumberedRecordingPath
 * for the first free name, and renames the file to it. RemuxWithMp4box does nothing for an empty
 * path, so an empty result from SaveRecording can be passed to it as it is.
 */
#include "engine/playlist/live_recording.h"

#include <QFile>
#include <QFileInfo>

#include "platform/command_line.h"
#include "platform/process_runner.h"

namespace engine {
namespace {

constexpr int kMostRecordings = 10000;

QString WithoutExtension(const QString& path) {
  // The extension is cut only when the last dot comes after the last slash: "a.b/c" keeps its
  // whole name, while "a/c.mp4" becomes "a/c".
  const qsizetype dot = path.lastIndexOf('.');
  const qsizetype slash = path.lastIndexOf('/');
  return dot > slash ? path.left(dot) : path;
}

}  // namespace

QString NumberedRecordingPath(const QString& targetPath, const QByteArray& extension) {
  const QString stem = WithoutExtension(targetPath) + '_';
  for (int n = 1; n <= kMostRecordings; ++n) {
    const QString path = stem + QString::number(n) + QString::fromLatin1(extension);
    if (!QFileInfo::exists(path)) return path;
  }
  return {};
}

QString SaveRecording(const QString& tempPath, const QString& targetPath,
                      const QByteArray& extension) {
  const QString recording = QFileInfo::exists(tempPath)     ? tempPath
                            : QFileInfo::exists(targetPath) ? targetPath
                                                            : QString();
  if (recording.isEmpty()) return {};
  const QString saved = NumberedRecordingPath(targetPath, extension);
  return !saved.isEmpty() && QFile::rename(recording, saved) ? saved : QString();
}

void RemuxWithMp4box(const QString& toolFolder, const QString& path) {
  const QString tool = toolFolder + "mp4box.exe";
  if (path.isEmpty() || !QFileInfo::exists(tool)) return;
  platform::CommandLine line(tool);
  line.Text(" -add ").Arg(path).Text(" ").Arg(path);
  if (const std::optional<QString> text = line.Line())
    platform::RunAndWait(*text, {}, platform::ChildProcess::Output::Hidden);
}

}  // namespace engine
