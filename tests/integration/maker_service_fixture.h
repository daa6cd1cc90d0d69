#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <string>

namespace integration {

// One request as the service received it.
struct RecordedRequest {
  QByteArray method;
  QByteArray target;  // as sent, still percent-encoded
  QByteArray version;
  QList<std::pair<QByteArray, QByteArray>> headers;

  // The first value of a header, matched without regard to case; empty when absent.
  QByteArray Header(const QByteArray& name) const;
  bool HasHeader(const QByteArray& name) const;
};

// The maker's service as a child process on a free loopback port, serving a fresh media folder.
// Started by the constructor, stopped by the destructor.
class MakerService {
 public:
  MakerService();
  ~MakerService();
  MakerService(const MakerService&) = delete;
  MakerService& operator=(const MakerService&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  QString Url(const QString& path) const;
  QString MediaFolder() const { return media_.path(); }
  void WriteFile(const QString& relativePath, const QByteArray& bytes) const;

  // Gives `path` a behaviour; keys and values as the service's README lists them.
  void SetRule(const std::string& path, const std::map<std::string, std::string>& behaviour) const;
  // Every request the service received, oldest first (control requests left out).
  QList<RecordedRequest> Requests() const;

 private:
  QTemporaryDir media_;
  QProcess process_;
  int port_ = 0;
};

}  // namespace integration
