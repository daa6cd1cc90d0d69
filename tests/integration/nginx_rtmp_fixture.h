#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace integration {

// A real RTMP server (nginx with its RTMP module) on a free loopback port, serving the FLV files
// of its media folder for playback as rtmp://127.0.0.1:<port>/vod/<file>. Started by the
// constructor, stopped by the destructor.
class NginxRtmp {
 public:
  NginxRtmp();
  ~NginxRtmp();
  NginxRtmp(const NginxRtmp&) = delete;
  NginxRtmp& operator=(const NginxRtmp&) = delete;

  int port() const { return port_; }
  QString MediaFolder() const { return folder_.filePath("media"); }
  QString Url(const QString& file) const;

 private:
  QTemporaryDir folder_;
  QProcess process_;
  int port_ = 0;
};

}  // namespace integration
