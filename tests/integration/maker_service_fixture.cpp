#include "maker_service_fixture.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace integration {
namespace {

constexpr int kStartWaitMs = 20000;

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

}  // namespace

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

MakerService::MakerService() {
  if (!media_.isValid()) Fail("no media folder");
  process_.setProgram(QStringLiteral(MAKER_SERVICE_PATH));
  process_.setArguments({"--media", media_.path()});
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start();
  while (!process_.canReadLine()) {
    if (!process_.waitForReadyRead(kStartWaitMs)) Fail("the maker's service did not start");
  }
  const QByteArray line = process_.readLine().trimmed();
  if (!line.startsWith("port ")) Fail("the maker's service said: " + QString::fromUtf8(line));
  port_ = line.mid(5).toInt();
}

MakerService::~MakerService() {
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished();
  }
}

QString MakerService::Url(const QString& path) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

void MakerService::WriteFile(const QString& relativePath, const QByteArray& bytes) const {
  const QString path = media_.filePath(relativePath);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    Fail("cannot write " + path);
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

QList<RecordedRequest> MakerService::Requests() const {
  httplib::Client client("127.0.0.1", port_);
  const httplib::Result result = client.Get("/_maker/requests");
  if (!result || result->status != 200) Fail("the service did not give its request log");
  QList<RecordedRequest> requests;
  QList<QByteArray> block;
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
