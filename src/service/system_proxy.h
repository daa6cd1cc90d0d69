#pragma once

#include <QString>

// The proxy the desktop's own settings name, in the forms the proxy window takes over.
namespace service {

// The desktop's HTTP proxy as "host:port": GNOME's settings (when set to manual), else KDE's
// (when set to manual), else the http_proxy variable; empty when none is set.
QString SystemProxyText();

// A proxy text read as the proxy window reads it: an "http=" entry of a list
// ("ftp=a:21;http=host:port;https=…") or the whole text, split at its first ":". Port 0 when
// there is none or it does not read.
struct SystemProxy {
  QString host;
  int port = 0;
};
SystemProxy ParseSystemProxy(const QString& text);

}  // namespace service
