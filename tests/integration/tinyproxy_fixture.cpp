#include "tinyproxy_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <stdexcept>

#include "loopback_port.h"

namespace integration {
namespace {

constexpr qint64 kStartWaitMs = 20000;

QString LogPath(const QTemporaryDir& folder) { return folder.filePath("tinyproxy.log"); }

}  // namespace

Tinyproxy::Tinyproxy(const QString& user, const QString& password) : port_(FreeLoopbackPort()) {
  const QString configPath = folder_.filePath("tinyproxy.conf");
  QFile config(configPath);
  if (!folder_.isValid() || !config.open(QIODevice::WriteOnly))
    throw std::runtime_error("cannot write the proxy's configuration");
  config.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\n"
                              "LogFile \"%2\"\nLogLevel Info\nBasicAuth %3 %4\n")
                   .arg(port_)
                   .arg(LogPath(folder_), user, password)
                   .toUtf8());
  config.close();
  process_.setProgram(QStringLiteral(TINYPROXY_PATH));
  process_.setArguments({"-d", "-c", configPath});
  process_.start();
  QElapsedTimer waited;
  waited.start();
  // Polls every 20 ms and throws with the log text if the process exits or 20 seconds pass before
  // the ready line appears.
  while (!Log().contains("Accepting connections")) {
    if (process_.state() == QProcess::NotRunning || waited.elapsed() > kStartWaitMs)
      throw std::runtime_error("tinyproxy did not start: " + Log().toStdString());
    QThread::msleep(20);
  }
}

Tinyproxy::~Tinyproxy() {
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished();
  }
}

// Returns an empty array while the log file does not exist yet.
QByteArray Tinyproxy::Log() const {
  QFile log(LogPath(folder_));
  return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

QList<QByteArray> Tinyproxy::RequestLines() const {
  // "CONNECT   <time> [pid]: Request (file descriptor 5): GET http://… HTTP/1.1"
  static const QByteArray kMarker = "]: Request (file descriptor ";
  QList<QByteArray> lines;
  for (const QByteArray& line : Log().split('\n')) {
    const qsizetype at = line.indexOf(kMarker);
    if (at >= 0) lines.append(line.mid(line.indexOf("): ", at + kMarker.size()) + 3));
  }
  return lines;
}

}  // namespace integration
