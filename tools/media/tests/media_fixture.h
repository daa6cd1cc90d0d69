#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace media_test {

// The demo segments: H.264/AAC, 2 s each.
inline const QStringList kFlvSegments = {"youku/9001-0001.flv", "youku/9001-0002.flv",
                                         "youku/9001-0003.flv"};
inline const QStringList kMp4Segments = {"bilibili/9002-0001.mp4", "bilibili/9002-0002.mp4",
                                         "bilibili/9002-0003.mp4"};

// How far a joined file's duration may be from the sum of its inputs': each input's edges are
// rounded to its frames.
constexpr double kDurationTolerance = 0.15;

struct ProgramRun {
  int exitCode = -1;  // -1 when the program crashed or did not finish
  QByteArray out;
  QByteArray err;
};

// Runs a program with separate arguments and waits for it to end.
ProgramRun RunProgram(const QString& program, const QStringList& args);

// What ffprobe reads from a file: the duration in seconds (-1 when unreadable), the format's names
// ("flv", "mov,mp4,…") and the kind of each stream ("video", "audio").
double Duration(const QString& file);
QString FormatName(const QString& file);
QStringList StreamKinds(const QString& file);

// One line per packet in file order: its stream's kind and its dts in seconds ("video,0.066000").
QStringList ProbePackets(const QString& file);

// A joiner's salt ("flvjoin", "mp4join") as the build wrote it into joiner_salts.ini.
QString Salt(const QString& joiner);

// The digest rule, computed here on its own: MD5 of size, pair and salt as text.
QString Digest(qint64 firstSize, quint64 pair, const QString& salt);

// A joiner's arguments with the right digest for these inputs and the pair number 4711.
QStringList JoinerArgs(const QString& joiner, const QString& out, const QStringList& inputs);

// A temporary folder for one test's files.
class MediaFolder {
 public:
  MediaFolder();

  // Copies a demo file (path under the demo media folder) in, under its own name or `name`.
  QString Copy(const QString& demoPath, const QString& name = {});
  QStringList CopyAll(const QStringList& demoPaths);
  QString Write(const QString& name, const QByteArray& bytes);
  QString Path(const QString& name) const;

  // The names of the files in the folder, sorted.
  QStringList Names() const;

 private:
  QTemporaryDir dir_;
};

// The file names of paths, sorted, for comparing with MediaFolder::Names.
QStringList SortedNames(const QStringList& paths);

}  // namespace media_test
