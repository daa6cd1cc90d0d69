/*
 * Runs the maker's service as a child process over two fresh temporary folders and drives it over
 * HTTP. The constructor fills the folders (optionally from the demo), writes the site-keys file,
 * starts the service and polls for the port file it writes; until that succeeds no other method
 * can reach it. Rules, reset, raw GETs and the request log each go through a new httplib client to
 * that port, and the log's text is cut into RecordedRequest values. InstallDeployment points the
 * sandboxed program at the service through deploy.ini and a registry value.
 */
#include "maker_service_fixture.h"

#include <httplib.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "platform/command_line.h"
#include "platform/registry.h"
#include "support/sandbox.h"
#include "support/test_site_keys.h"
#include <chrono>
#include <stdexcept>
#include <thread>

namespace integration {
namespace {

// Upper bound for the constructor's 10 ms polling of the port file; past it the start counts as
// failed.
constexpr int kStartWaitMs = 20000;

// Every failure throws, so a half-started service escapes the constructor instead of leaving a
// fixture with port 0.
[[noreturn]] void Fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

RecordedRequest ParseRequest(const QList<QByteArray>& lines) {
  RecordedRequest request;
  const QList<QByteArray> words = lines.front().split(' ');
  if (words.size() == 3) {
    request.method = words[0];
    request.target = words[1];
    request.version = words[2];
  }
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(": ");
    if (colon > 0) request.headers.append({lines[i].left(colon), lines[i].mid(colon + 2)});
  }
  return request;
}


// Creates missing parent folders first; a failed open or a short write both throw.
void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    Fail("cannot write " + path);
}

// CTest hands every test the source folder.
QString DemoFolder() {
  const QString source = qEnvironmentVariable("TESRA_SOURCE_DIR");
  if (source.isEmpty()) Fail("TESRA_SOURCE_DIR is not set; run the test through ctest");
  return source + "/tools/maker-service/demo";
}

// Walks every regular file under `from`, subfolders included, and writes it at the same relative
// path under `to`; a source with no files fails rather than leaving the service an empty folder.
void CopyFolder(const QString& from, const QString& to) {
  QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
  if (!files.hasNext()) Fail("nothing to copy in " + from);
  while (files.hasNext()) {
    const QString path = files.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) Fail("cannot read " + path);
    Write(to + "/" + QDir(from).relativeFilePath(path), file.readAll());
  }
}

// The secrets the service checks the sites' values with, in its --sites file.
QByteArray ServiceSiteKeys() {
  using namespace test_site_keys;
  // One [deploy] section, one key per line, values taken from test_site_keys.
  return QByteArray("[deploy]\nyouku_key=") + kYoukuKey + "\nxunlei_key=" + kXunleiKey +
         "\nbaofeng_from=" + kBaofengFrom + "\nbaofeng_to=" + kBaofengTo +
         "\naikechen_sign=" + kAikechenSign + "\ncto51_sign=" + kCto51Sign +
         "\ncto51_key=" + kCto51Key + "\ncto51_segment_key=" + kCto51SegmentKey +
         "\npptv_key=" + kPptvKey + "\n";
}

}  // namespace

// An absent header and a header with an empty value both give an empty array; HasHeader tells them
// apart.
QByteArray RecordedRequest::Header(const QByteArray& name) const {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return {};
}

bool RecordedRequest::HasHeader(const QByteArray& name) const {
  for (const auto& header : headers)
    if (header.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

MakerService::MakerService(const MakerServiceOptions& options) : salt_(options.salt) {
  if (!media_.isValid() || !catalogue_.isValid()) Fail("no temporary folders");
  if (options.demo) {
    const QString demo = DemoFolder();
    CopyFolder(demo + "/media", media_.path());
    CopyFolder(demo + "/catalogue", catalogue_.path());
  }
  // Started without a shell or Qt's process machinery, which thread checkers cannot follow; the
  // service names its port in a file.
  const QString portFile = media_.path() + "/.port";
  // Beside the catalogue's files, where no request path reaches it.
  const QString sitesFile = catalogue_.filePath("site_keys.ini");
  // Written before the command is built, since its path is handed to the service as --sites.
  Write(sitesFile, ServiceSiteKeys());
  platform::CommandLine command(MAKER_SERVICE_PATH);
  command.Text(" --media ").Arg(media_.path()).Text(" --catalogue ").Arg(catalogue_.path());
  command.Text(" --salt ").Arg(QString::fromLatin1(salt_)).Text(" --sites ").Arg(sitesFile);
  command.Text(" --port-file ").Arg(portFile);
  // Only a positive rate is passed; zero or a negative value leaves connections unlimited.
  if (options.connectionRate > 0)
    command.Text(" --connection-rate ").Arg(QString::number(options.connectionRate));
  // A command that yields no line fails the same way as a process that does not start.
  if (!command.Line() || !process_.Start(*command.Line())) Fail("the maker's service cannot start");
  QFile file(portFile);
  // Polls every 10 ms; a service that exits before writing the file fails on the next poll instead
  // of after the full 20 s.
  for (int waited = 0; !file.exists(); waited += 10) {
    if (waited > kStartWaitMs || !process_.IsRunning()) Fail("the maker's service did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!file.open(QIODevice::ReadOnly)) Fail("cannot read " + portFile);
  // Expects "port 8123": mid(5) gives "8123"; anything else is reported word for word as the
  // service's own message.
  const QByteArray line = file.readAll().trimmed();
  if (!line.startsWith("port ")) Fail("the maker's service said: " + QString::fromUtf8(line));
  port_ = line.mid(5).toInt();
}

MakerService::~MakerService() {
  // Waits until the process is really gone, so the temporary folders, destroyed after this body,
  // are not removed under a running service.
  process_.Terminate();
  while (process_.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void MakerService::InstallDeployment(const QByteArray& salt) const {
  const QString install = testing_support::SandboxHome() + "usr/lib/tesra/";
  using namespace test_site_keys;
  // With an empty `salt` the service's own is used; both service and youku_player point at the
  // bare base Url("").
  Write(install + "deploy.ini",
        "[deploy]\nservice=" + Url("").toUtf8() + "\nsalt=" + (salt.isEmpty() ? salt_ : salt) +
            "\nyouku_key=" + kYoukuKey + "\nyouku_player=" + Url("").toUtf8() +
            "\nxunlei_key=" + kXunleiKey + "\nbaofeng_from=" + kBaofengFrom +
            "\nbaofeng_to=" + kBaofengTo + "\ncto51_key=" + kCto51Key + "\n");
  // The registry value names the install folder, which is how the program finds this deploy.ini.
  auto key = platform::RegistryKey::Open(platform::Hive::ClassesRoot, "Software\\qorvi", true);
  if (!key || !key->WriteString("path", install)) Fail("cannot write the registry file");
}

QString MakerService::Url(const QString& path) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

void MakerService::WriteFile(const QString& relativePath, const QByteArray& bytes) const {
  Write(media_.filePath(relativePath), bytes);
}

void MakerService::WriteCatalogueFile(const QString& relativePath, const QString& text) const {
  Write(catalogue_.filePath(relativePath), text.toUtf8());
}

void MakerService::SetRule(const std::string& path,
                           const std::map<std::string, std::string>& behaviour) const {
  httplib::Params params{{"path", path}};
  params.insert(behaviour.begin(), behaviour.end());
  httplib::Client client("127.0.0.1", port_);
  const httplib::Result result = client.Post("/_maker/rule", params);
  if (!result || result->status != 200)
    Fail("the service refused a rule for " + QString::fromStdString(path));
}

void MakerService::Reset() const {
  httplib::Client client("127.0.0.1", port_);
  const httplib::Result result = client.Post("/_maker/reset");
  if (!result || result->status != 200) Fail("the service did not reset");
}

RawAnswer MakerService::Get(const std::string& target) const {
  httplib::Client client("127.0.0.1", port_);
  // Decompression and URL encoding are off so the body and target stay exactly as on the wire; a
  // "%2F" in `target` is sent unchanged.
  client.set_decompress(false);
  client.set_url_encode(false);
  const httplib::Result result = client.Get(target);
  if (!result) Fail("no answer for " + QString::fromStdString(target));
  // Content-Encoding comes back empty when the answer has none.
  return {result->status, QByteArray::fromStdString(result->body),
          QByteArray::fromStdString(result->get_header_value("Content-Encoding"))};
}

QList<RecordedRequest> MakerService::Requests() const {
  httplib::Client client("127.0.0.1", port_);
  const httplib::Result result = client.Get("/_maker/requests");
  if (!result || result->status != 200) Fail("the service did not give its request log");
  QList<RecordedRequest> requests;
  QList<QByteArray> block;
  // The log is blocks of non-empty lines, request line first, each block closed by a blank line;
  // runs of blank lines add nothing.
  for (const QByteArray& line : QByteArray::fromStdString(result->body).split('\n')) {
    if (!line.isEmpty()) {
      block.append(line);
    } else if (!block.isEmpty()) {
      requests.append(ParseRequest(block));
      block.clear();
    }
  }
  return requests;
}

}  // namespace integration
