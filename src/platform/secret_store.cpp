/*
 * Reads, writes and deletes secrets in the user's keyring through QtKeychain jobs under one
 * service name. Each job runs in a local event loop, so a call returns only after its job has
 * finished.
 */
#include "platform/secret_store.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace platform {
namespace {

constexpr char kService[] = "tesra";

// Runs a keyring job to its end; true when it succeeded.
bool Run(QKeychain::Job& job) {
  // The job lives on the caller's stack, so it must not delete itself; the insecure fallback is
  // switched off.
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  loop.exec();
  return job.error() == QKeychain::NoError;
}

}  // namespace

std::optional<QString> ReadSecret(const QString& name) {
  QKeychain::ReadPasswordJob job(kService);
  job.setKey(name);
  if (Run(job)) return job.textData();
  if (job.error() == QKeychain::EntryNotFound) return QString();
  return std::nullopt;
}

bool WriteSecret(const QString& name, const QString& value) {
  QKeychain::WritePasswordJob job(kService);
  job.setKey(name);
  job.setTextData(value);
  return Run(job);
}

bool DeleteSecret(const QString& name) {
  QKeychain::DeletePasswordJob job(kService);
  job.setKey(name);
  // A secret that is already absent counts as deleted.
  return Run(job) || job.error() == QKeychain::EntryNotFound;
}

}  // namespace platform
