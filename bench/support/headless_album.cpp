/*
 * Lays out a throwaway home for one headless album run. The constructor writes the service's
 * catalogue answer and page, the deploy, registry and settings files, and copies the program into
 * the album folder. SetDownloadSetting then appends keys to the settings file, and this must
 * happen before Start, because the program reads that file when it starts. Start launches the copy
 * with every home-related environment variable pointed into that home. MediaBytes measures
 * progress by summing the sizes of the media files in the album folder.
 */
#include "headless_album.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bench {
namespace {

constexpr char kAlbumId[] = "777";
constexpr char kAlbumName[] = "bench";

void WriteText(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  // Append mode lets SetDownloadSetting add lines under the [downloadset] header the constructor
  // wrote; a failed open writes nothing and reports nothing.
  if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.write(text);
}

// Each record is a clip of its own, so nothing is merged after the downloads; a playlist's record
// is of the playlist kind.
QString AlbumAnswer(const QStringList& mediaPaths) {
  QString answer =
      QStringLiteral("<R>%1\n<T>2\n<F>{base}/album/%2.htm\n").arg(kAlbumName, kAlbumId);
  // Each media path becomes one record with clip id 8001 + i and name part-(i+1); for example the
  // third path (i = 2) gets clip 8003 and part-3.
  for (int i = 0; i < mediaPaths.size(); ++i)
    answer += QStringLiteral(
                  "<$>\n<X>%1\n<N>part-%2\n<P>优酷网\n<PE>YOUKU\n<QX>high\n%4"
                  "<ORG>{base}/show/%1.htm\n<EXPLODEID>1\n<U>{base}%3\n<&>\n")
                  .arg(HeadlessAlbum::ClipId(i))
                  .arg(i + 1)
                  .arg(mediaPaths[i], mediaPaths[i].endsWith(".m3u8") ? "<TK>M3U8\n" : "");
  return answer;
}

}  // namespace

HeadlessAlbum::HeadlessAlbum(const integration::MakerService& service,
                             const QStringList& mediaPaths) {
  service.WriteCatalogueFile(QString(kAlbumId) + ".answer", AlbumAnswer(mediaPaths));
  service.WriteCatalogueFile(QString(kAlbumId) + ".page",
                             QStringLiteral("{base}/album/%1.htm\n").arg(kAlbumId));
  WriteText(Home() + "install/deploy.ini",
            "[deploy]\nservice=" + service.Url("").toUtf8() + "\nsalt=" + service.salt() + "\n");
  WriteText(Home() + ".config/qorvi/registry.ini",
            "[HKEY_CLASSES_ROOT\\Software\\qorvi]\npath=" + Home().toUtf8() + "install/\n");
  // Only the section header is written here, so the keys that SetDownloadSetting appends later
  // fall inside that section.
  WriteText(Home() + ".local/share/qorvi/tesraset.ini", "[downloadset]\n");
  QDir().mkpath(AlbumFolder());
  // Another build of the program (an older one, to compare with) may stand in.
  QFile::copy(qEnvironmentVariable("TESRA_BENCH_PROGRAM", TESRA_PROGRAM),
              AlbumFolder() + "dud00" + kAlbumId + ".exe");
}

void HeadlessAlbum::SetDownloadSetting(const QString& key, const QString& value) const {
  WriteText(Home() + ".local/share/qorvi/tesraset.ini", (key + "=" + value + "\n").toUtf8());
}

QString HeadlessAlbum::AlbumFolder() const { return Home() + "FDownload/" + kAlbumName + "/"; }

qint64 HeadlessAlbum::MediaBytes() const {
  qint64 bytes = 0;
  // Counting *.flv.bc as well as *.flv lets the byte count rise while files are still downloading,
  // not only once they finish.
  for (const QFileInfo& file :
       QDir(AlbumFolder()).entryInfoList({"*.flv", "*.flv.bc"}, QDir::Files))
    bytes += file.size();
  return bytes;
}

void HeadlessAlbum::Start(QProcess& program) const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", Home());
  environment.insert("XDG_CONFIG_HOME", Home() + ".config");
  environment.insert("XDG_DATA_HOME", Home() + ".local/share");
  environment.insert("XDG_DESKTOP_DIR", Home() + "Desktop");
  // The album's lock lives there: the user's alone, as the desktop makes it.
  QDir().mkpath(Home() + ".run");
  QFile::setPermissions(Home() + ".run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  environment.insert("XDG_RUNTIME_DIR", Home() + ".run");
  environment.insert("LANG", "zh_CN.UTF-8");
  environment.insert("LC_ALL", "zh_CN.UTF-8");
  program.setProcessEnvironment(environment);
  // The copy in the album folder is started, not the build it was copied from, so the program runs
  // from the album folder.
  program.start(AlbumFolder() + "dud00" + kAlbumId + ".exe", {"--headless"});
}

}  // namespace bench
