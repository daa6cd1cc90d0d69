#pragma once

#include <QString>
#include <optional>

#include "platform/http/http_request.h"

namespace service {

// The proxy values every request of the program takes: host, port, user name, password, the switch
// ("true" turns the proxy on) and the proxy-connection value, which stays empty.
struct ProxySettings {
  QString host;
  QString port;
  QString user;
  QString password;
  QString useProxy;
  QString connection;
  // Without a keyring the password stays where it was, in the registry file in the clear.
  bool passwordInClear = false;
  // The keyring could not be read: the password is not known, and writing leaves it as stored.
  bool passwordUnread = false;
};

// The stored values (registry key "Software\marwendle\Proxy" of HKEY_LOCAL_MACHINE, the password
// in the user's keyring); empty values when the key cannot be opened.
ProxySettings ReadProxySettings();

// Stores the values: the password in the keyring, and in the registry file in the clear only
// where no keyring can hold it. False when the registry cannot be written.
bool WriteProxySettings(const ProxySettings& settings);

// The program's current proxy values; safe to use from any thread.
ProxySettings CurrentProxySettings();
void SetCurrentProxySettings(const ProxySettings& settings);

enum class ProxyConnectionValue { Include, Omit };

// The proxy a request uses: only when the switch is exactly "true" and neither the host nor the
// port is blank. The values go to the client as they are, not trimmed.
std::optional<platform::HttpProxy> ProxyForRequest(const ProxySettings& settings,
                                                   ProxyConnectionValue connectionValue);

}  // namespace service
