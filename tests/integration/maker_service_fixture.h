#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <string>

#include "platform/process_runner.h"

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

// A status and body as the service sent them.
struct RawAnswer {
  int status = 0;
  QByteArray body;
  QByteArray contentEncoding;
};

// A salt for the fresh parse's signature, for tests only.
inline constexpr char kTestSalt[] = "5b2e0c7d91a4f3e8b6d0a2c4e6f81357";

struct MakerServiceOptions {
  QByteArray salt = kTestSalt;  // what the fresh parse checks `fsn` with
  // Start from copies of the demo's catalogue and media (tools/maker-service/demo) instead of
  // empty folders.
  bool demo = false;
  qint64 connectionRate = 0;  // bytes a second each connection carries at most; 0: no limit
};

// The maker's service as a child process on a free loopback port, serving a fresh media folder
// and a fresh album catalogue, with the site secrets of support/test_site_keys.h. Started by the
// constructor, stopped by the destructor.
class MakerService {
 public:
  MakerService() : MakerService(MakerServiceOptions{}) {}
  explicit MakerService(const MakerServiceOptions& options);
  ~MakerService();
  MakerService(const MakerService&) = delete;
  MakerService& operator=(const MakerService&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  QString Url(const QString& path) const;
  QString MediaFolder() const { return media_.path(); }
  void WriteFile(const QString& relativePath, const QByteArray& bytes) const;
  // Catalogue files are UTF-8 text: "<id>.answer", "<id>.<format>.answer", "<id>.page",
  // "sites/<source name>.txt"; "{base}" in them becomes Url("").
  QString CatalogueFolder() const { return catalogue_.path(); }
  void WriteCatalogueFile(const QString& relativePath, const QString& text) const;
  const QByteArray& salt() const { return salt_; }

  // Points the program's deployment in the sandbox at this service (deploy.ini in an install
  // folder that the registry file names), signed with `salt` (the service's own when empty), with
  // the site secrets of support/test_site_keys.h that the service checks too.
  void InstallDeployment(const QByteArray& salt = {}) const;

  // Gives `path` a behaviour; keys and values as the service's README lists them.
  void SetRule(const std::string& path, const std::map<std::string, std::string>& behaviour) const;
  // Removes every rule and empties the request log.
  void Reset() const;
  // GETs `target` exactly as given, with no normalisation, and keeps the body as sent.
  RawAnswer Get(const std::string& target) const;
  // Every request the service received, oldest first (control requests left out).
  QList<RecordedRequest> Requests() const;

 private:
  QTemporaryDir media_;
  QTemporaryDir catalogue_;
  QByteArray salt_;
  platform::ChildProcess process_;
  int port_ = 0;
};

}  // namespace integration
