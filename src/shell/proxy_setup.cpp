/*
 * Ties the proxy window's fields to the stored and running proxy settings: it reads the registry,
 * saves trimmed values, switches the proxy for this run and takes host and port from the desktop's
 * proxy text.
 */
#include "shell/proxy_setup.h"

#include "platform/dialog_service.h"
#include "platform/registry.h"
#include "service/proxy_settings.h"
#include "service/system_proxy.h"

namespace app {
namespace {

void UseFlag(const QString& flag) {
  // Only the use flag changes; host, port and credentials stay as the running program has them.
  service::ProxySettings current = service::CurrentProxySettings();
  current.useProxy = flag;
  service::SetCurrentProxySettings(current);
}

}  // namespace

std::optional<ProxyFields> StoredProxyFields() {
  if (!platform::RegistryKey::Open(platform::Hive::LocalMachine, "Software\\marwendle\\Proxy", true))
    return std::nullopt;
  const service::ProxySettings stored = service::ReadProxySettings();
  const QString use = stored.useProxy.trimmed();
  // An empty or blank flag counts as disabled, as does "false"; any other text enables the proxy.
  return ProxyFields{stored.host, stored.port, stored.user, stored.password,
                     use == "false" || use.isEmpty(), stored.passwordUnread};
}

void ProxySwitchChanged(bool disabled) { UseFlag(disabled ? "false" : "true"); }

bool SaveProxyFields(const ProxyFields& fields) {
  service::ProxySettings settings = service::CurrentProxySettings();
  settings.host = fields.host.trimmed();
  settings.port = fields.port.trimmed();
  settings.user = fields.user.trimmed();
  settings.password = fields.password.trimmed();
  // The unread mark survives only while the password stays empty; typing a password replaces the
  // stored one.
  settings.passwordUnread = fields.passwordUnread && settings.password.isEmpty();
  const bool allEmpty = settings.host.isEmpty() && settings.port.isEmpty() &&
                        settings.user.isEmpty() && settings.password.isEmpty();
  settings.useProxy = allEmpty || fields.disabled ? "false" : "true";
  // The running settings change only after a successful write, so a failed write leaves them
  // untouched.
  if (!allEmpty && !service::WriteProxySettings(settings)) return false;
  service::SetCurrentProxySettings(settings);
  if (!allEmpty) platform::Inform("代理设置保存成功", "代理设置");
  return true;
}

std::optional<ProxyFields> TakeSystemProxy(const ProxyFields& current, const QString& systemText) {
  const service::SystemProxy proxy = service::ParseSystemProxy(systemText);
  // A zero port counts as no proxy, even when a host was found.
  if (proxy.port == 0) {
    platform::Inform("您的IE没有启用代理设置");
    return std::nullopt;
  }
  ProxyFields fields = current;
  fields.host = proxy.host;
  fields.port = QString::number(proxy.port);
  fields.disabled = false;
  ProxySwitchChanged(false);
  return fields;
}

}  // namespace app
