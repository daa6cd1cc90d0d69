#pragma once

#include <QString>
#include <optional>

#include "shell/session.h"

namespace app {

// What the proxy window shows: the four fields and "禁用代理设置".
struct ProxyFields {
  QString host;
  QString port;
  QString user;
  QString password;
  bool disabled = true;
  bool passwordUnread = false;  // the keyring could not be read: an empty password means "as stored"
};

// The stored values as the window shows them when it becomes active; nothing when the registry
// cannot be read.
std::optional<ProxyFields> StoredProxyFields();

// "禁用代理设置" takes effect for the running program at once, before anything is saved.
void ProxySwitchChanged(bool disabled);

// "保存设置": all four fields empty turn the proxy off for this run and store nothing; otherwise
// the trimmed values are stored and used. False when the registry cannot be written.
bool SaveProxyFields(const ProxyFields& fields);

// "使用IE代理": the desktop's proxy in the fields, switched on for this run; nothing (and the
// message shown) when the desktop names no proxy with a port.
std::optional<ProxyFields> TakeSystemProxy(const ProxyFields& current, const QString& systemText);

inline constexpr char kProxyRegistryError[] = "保存设置失败,请确定您当前帐户是否拥有注册表写权限";

}  // namespace app
