#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace integration {

// A real HTTP proxy (tinyproxy) on a free loopback port that asks for basic authentication.
// Started by the constructor with its own configuration and log, stopped by the destructor.
class Tinyproxy {
 public:
  Tinyproxy(const QString& user, const QString& password);
  ~Tinyproxy();
  Tinyproxy(const Tinyproxy&) = delete;
  Tinyproxy& operator=(const Tinyproxy&) = delete;

  int port() const { return port_; }
  // The request lines the proxy received ("GET http://… HTTP/1.1"), with or without credentials.
  QList<QByteArray> RequestLines() const;

 private:
  QByteArray Log() const;

  QTemporaryDir folder_;
  QProcess process_;
  int port_ = 0;
};

}  // namespace integration
