/*
 * Runs a real nginx RTMP server as a child process for as long as the object lives. The
 * constructor creates a media folder and a logs folder inside the temporary directory, writes a
 * configuration that loads the RTMP module and plays files from the media folder, then starts
 * nginx and polls the loopback port until a connection succeeds. The destructor stops the process,
 * and Url builds playback addresses on the chosen port.
 */
#include "nginx_rtmp_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <stdexcept>

#include "loopback_port.h"

namespace integration {
namespace {

constexpr qint64 kStartWaitMs = 20000;

bool Accepts(int port) {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  if (probe < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return connected;
}

}  // namespace

NginxRtmp::NginxRtmp() : port_(FreeLoopbackPort()) {
  QDir().mkpath(MediaFolder());
  QDir().mkpath(folder_.filePath("logs"));
  const QString configPath = folder_.filePath("nginx.conf");
  QFile config(configPath);
  if (!folder_.isValid() || !config.open(QIODevice::WriteOnly))
    throw std::runtime_error("cannot write nginx's configuration");
  // The two-argument arg fills %1 and %2, so both %2 uses become the folder path; the next arg
  // then fills the lowest marker left, %3 with the port, and the last fills %4 with the media
  // folder.
  config.write(QStringLiteral("load_module %1;\n"
                              "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                              "pid %2/nginx.pid;\nerror_log %2/logs/error.log info;\n"
                              "events { worker_connections 64; }\n"
                              "rtmp { server { listen 127.0.0.1:%3; application vod { play %4; } } }\n")
                   .arg(QStringLiteral(NGINX_RTMP_MODULE), folder_.path())
                   .arg(port_)
                   .arg(MediaFolder())
                   .toUtf8());
  config.close();
  process_.setProgram(QStringLiteral(NGINX_PATH));
  process_.setArguments({"-p", folder_.path(), "-c", configPath});
  process_.start();
  QElapsedTimer waited;
  waited.start();
  // Polls every 20 ms and throws with nginx's standard error if the process has exited or 20
  // seconds have passed.
  while (!Accepts(port_)) {
    if (process_.state() == QProcess::NotRunning || waited.elapsed() > kStartWaitMs)
      throw std::runtime_error("nginx did not start: " + process_.readAllStandardError().toStdString());
    QThread::msleep(20);
  }
}

// Asks nginx to terminate and waits up to 5 seconds, then kills it and waits without a limit.
NginxRtmp::~NginxRtmp() {
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished();
  }
}

QString NginxRtmp::Url(const QString& file) const {
  return QStringLiteral("rtmp://127.0.0.1:%1/vod/%2").arg(port_).arg(file);
}

}  // namespace integration
