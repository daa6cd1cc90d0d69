// Joining 100 FLV and 100 MP4 segments of a few MB each: our joiners against `ffmpeg -f concat
// -c copy` on the same files in the same run, by wall time and peak memory. Peak memory is also
// taken with half the segments, to show whether it grows with the total size.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSegments = 100;

struct Run {
  double seconds = 0;
  long peakKb = 0;  // largest resident set of the child
  bool ok = false;
};

// Runs a program to its end; its wall time and the peak memory the kernel reports for it.
Run Measure(const QString& program, const QStringList& arguments) {
  std::vector<QByteArray> encoded;
  encoded.push_back(QFile::encodeName(program));
  for (const QString& argument : arguments) encoded.push_back(QFile::encodeName(argument));
  std::vector<char*> argv;
  for (QByteArray& value : encoded) argv.push_back(value.data());
  argv.push_back(nullptr);
  QElapsedTimer wall;
  wall.start();
  const pid_t child = fork();
  if (child == 0) {
    const int quiet = ::open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return {static_cast<double>(wall.nsecsElapsed()) / 1e9, usage.ru_maxrss,
          WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// One segment of about 3 MB, made once by ffmpeg from its test picture and tone. A fixed quantiser
// sets the size; the moving, detailed testsrc2 picture needs a high quality to reach it (testsrc
// stays under 1 MB even lossless).
bool MakeSegment(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          "testsrc2=size=1280x720:rate=25:duration=4", "-f", "lavfi", "-i",
                          "sine=frequency=440:duration=4", "-c:v", "libx264", "-preset", "ultrafast",
                          "-qp", "21", "-c:a", "aac", "-shortest", path});
  return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

QByteArray Salt(const QString& saltsFile, const QByteArray& key) {
  QFile file(saltsFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.startsWith(key + '=')) return line.mid(key.size() + 1).trimmed();
  return {};
}

QStringList JoinerArguments(const QString& output, const QStringList& inputs, const QByteArray& salt) {
  constexpr int kPair = 4711;
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::number(QFileInfo(inputs.first()).size()) +
                                   QByteArray::number(kPair) + salt,
                               QCryptographicHash::Md5)
          .toHex();
  return QStringList{output} + inputs + QStringList{"-r", QString::number(kPair), "-d", digest};
}

QStringList FfmpegArguments(const QString& list, const QString& output) {
  return {"-hide_banner", "-loglevel", "error", "-y", "-f", "concat", "-safe", "0", "-i", list,
          "-c", "copy", output};
}

}  // namespace

int main() {
  QTemporaryDir work;
  const QString folder = work.path() + "/";
  const QString tools = QStringLiteral(MEDIA_TOOLS_DIR) + "/";
  int status = 0;
  for (const QString& ext : {QStringLiteral("flv"), QStringLiteral("mp4")}) {
    const QString segment = folder + "segment." + ext;
    if (!MakeSegment(segment)) {
      std::fprintf(stderr, "ffmpeg could not make a segment\n");
      return 1;
    }
    QStringList inputs;
    QByteArray list;
    for (int i = 0; i < kSegments; ++i) {
      inputs << folder + QString("%1-%2.%3").arg(ext).arg(i, 4, 10, QChar('0')).arg(ext);
      QFile::copy(segment, inputs.last());
      list += "file '" + QFile::encodeName(inputs.last()) + "'\n";
    }
    QFile listFile(folder + ext + ".txt");
    listFile.open(QIODevice::WriteOnly);
    listFile.write(list);
    listFile.close();

    const QString joiner = tools + ext + "join.exe";
    const QByteArray salt = Salt(QStringLiteral(JOINER_SALTS_INI), ext.toLatin1() + "join_salt");
    const Run ours = Measure(joiner, JoinerArguments(folder + "ours." + ext, inputs, salt));
    const Run half = Measure(joiner, JoinerArguments(folder + "half." + ext, inputs.mid(0, kSegments / 2), salt));
    const Run peer = Measure("/usr/bin/ffmpeg", FfmpegArguments(listFile.fileName(), folder + "peer." + ext));
    if (!ours.ok || !half.ok || !peer.ok) {
      std::fprintf(stderr, "%s: a join failed (ours %d, half %d, ffmpeg %d)\n", qPrintable(ext),
                   ours.ok, half.ok, peer.ok);
      status = 1;
      continue;
    }
    const double totalMb = static_cast<double>(QFileInfo(segment).size()) * kSegments / 1e6;
    std::printf("%s, %d segments, %.0f MB: ours %.2f s, %ld KB peak (%ld KB with half); ffmpeg %.2f s, "
                "%ld KB peak; speed ratio %.2f\n",
                qPrintable(ext), kSegments, totalMb, ours.seconds, ours.peakKb, half.peakKb,
                peer.seconds, peer.peakKb, peer.seconds / ours.seconds);
    // About 1 GB per container; the next one needs the room.
    for (const QString& input : inputs) QFile::remove(input);
    for (const char* name : {"ours.", "half.", "peer."}) QFile::remove(folder + name + ext);
  }
  return status;
}
