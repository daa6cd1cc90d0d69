/*
 * Reads and writes the proxy values in a registry key and the password in the keyring, and holds
 * one process-wide copy behind a mutex. ProxyForRequest turns a copy into the client's proxy.
 * Reading moves a clear-text registry password into the keyring, and writing keeps the clear copy
 * only when the keyring write fails.
 */
#include "service/proxy_settings.h"

#include <QMutex>
#include <QMutexLocker>

#include "platform/locale_codepage.h"
#include "platform/registry.h"
#include "platform/secret_store.h"

namespace service {
namespace {

constexpr char kPasswordSecret[] = "proxy-password";

// This lock guards currentSettings. Both accessors lock it and pass whole copies, so a reader
// never sees a half-set value.
QMutex settingsLock;
ProxySettings currentSettings;

}  // namespace

ProxySettings ReadProxySettings() {
  ProxySettings settings;
  auto key =
      platform::RegistryKey::Open(platform::Hive::LocalMachine, "Software\\marwendle\\Proxy", true);
  if (!key) return settings;
  settings.host = key->ReadString("Proxy");
  settings.port = key->ReadString("ProxyPort");
  settings.user = key->ReadString("ProxyUsername");
  settings.useProxy = key->ReadString("useProxy");
  // A missing secret sets passwordUnread, which makes a later write leave the stored password
  // untouched.
  const std::optional<QString> secret = platform::ReadSecret(kPasswordSecret);
  settings.password = secret.value_or(QString());
  settings.passwordUnread = !secret;
  // A password in the registry file in the clear moves into the keyring; it leaves the file only
  // once the keyring holds it, so a machine without one keeps its password.
  if (key->HasValue("ProxyPassword")) {
    // A clear-text registry value wins over the keyring one.
    settings.password = key->ReadString("ProxyPassword");
    settings.passwordUnread = false;
    if (platform::WriteSecret(kPasswordSecret, settings.password))
      key->DeleteValue("ProxyPassword");
    else
      settings.passwordInClear = true;
  }
  return settings;
}

bool WriteProxySettings(const ProxySettings& settings) {
  auto key =
      platform::RegistryKey::Open(platform::Hive::LocalMachine, "Software\\marwendle\\Proxy", true);
  // The writes stop at the first failure, and values written before it stay written.
  if (!key || !key->WriteString("Proxy", settings.host) ||
      !key->WriteString("ProxyPort", settings.port) ||
      !key->WriteString("ProxyUsername", settings.user) ||
      !key->WriteString("useProxy", settings.useProxy))
    return false;
  // An empty field over a password that could not be read would erase the stored one.
  if (settings.passwordUnread) return true;
  // Once the keyring holds the password, any clear copy in the registry is removed.
  if (platform::WriteSecret(kPasswordSecret, settings.password)) {
    key->DeleteValue("ProxyPassword");
    return true;
  }
  // Without a keyring the password is stored in the clear, and the result of that write is the
  // result.
  return key->WriteString("ProxyPassword", settings.password);
}

ProxySettings CurrentProxySettings() {
  QMutexLocker locker(&settingsLock);
  return currentSettings;
}

void SetCurrentProxySettings(const ProxySettings& settings) {
  QMutexLocker locker(&settingsLock);
  currentSettings = settings;
}

std::optional<platform::HttpProxy> ProxyForRequest(const ProxySettings& settings,
                                                   ProxyConnectionValue connectionValue) {
  // The switch must be exactly "true", so "True" or " true" leaves the request without a proxy.
  // Blank here means empty after trimming.
  if (settings.useProxy != "true" || settings.host.trimmed().isEmpty() ||
      settings.port.trimmed().isEmpty())
    return std::nullopt;
  platform::HttpProxy proxy;
  proxy.host = platform::ToAnsi(settings.host);
  proxy.port = platform::ToAnsi(settings.port);
  proxy.user = platform::ToAnsi(settings.user);
  proxy.password = platform::ToAnsi(settings.password);
  // The Omit callers, such as FetchToTemp, send no proxy-connection value.
  if (connectionValue == ProxyConnectionValue::Include)
    proxy.connection = platform::ToAnsi(settings.connection);
  return proxy;
}

}  // namespace service
