#include "service/system_proxy.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QUrl>

namespace service {
namespace {

constexpr int kSettingsWaitMs = 3000;

QString GSetting(const QString& schema, const QString& key) {
  QProcess query;
  query.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
  if (!query.waitForFinished(kSettingsWaitMs) || query.exitCode() != 0) return {};
  QString value = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
  if (value.startsWith('\'') && value.endsWith('\'') && value.size() >= 2) value = value.mid(1, value.size() - 2);
  if (value.startsWith(QStringLiteral("uint32 "))) value = value.mid(7);
  return value;
}

QString GnomeProxy() {
  if (GSetting(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")) != "manual") return {};
  const QString host = GSetting(QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("host"));
  const QString port = GSetting(QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("port"));
  return host.isEmpty() ? QString() : host + ':' + port;
}

// KDE keeps "httpProxy=http://host port" (or "host:port") with ProxyType 1 for a manual proxy.
QString KdeProxy() {
  const QSettings settings(QDir::homePath() + QStringLiteral("/.config/kioslaverc"), QSettings::IniFormat);
  if (settings.value(QStringLiteral("Proxy Settings/ProxyType")).toInt() != 1) return {};
  QString proxy = settings.value(QStringLiteral("Proxy Settings/httpProxy")).toString().trimmed();
  proxy.remove(QStringLiteral("http://"));
  return proxy.replace(' ', ':');
}

// "http://user:password@host:port/" as "host:port".
QString VariableProxy() {
  const QString text = qEnvironmentVariable("http_proxy", qEnvironmentVariable("HTTP_PROXY")).trimmed();
  if (text.isEmpty()) return {};
  const QUrl url = QUrl::fromUserInput(text);
  if (url.host().isEmpty()) return {};
  return url.port() > 0 ? url.host() + ':' + QString::number(url.port()) : url.host();
}

}  // namespace

QString SystemProxyText() {
  for (QString (*source)() : {GnomeProxy, KdeProxy, VariableProxy}) {
    const QString proxy = source();
    if (!proxy.isEmpty()) return proxy;
  }
  return {};
}

SystemProxy ParseSystemProxy(const QString& text) {
  QString proxy = text;
  const qsizetype http = proxy.indexOf(QStringLiteral("http="));
  if (http >= 0) {
    const qsizetype from = http + 5;
    const qsizetype end = proxy.indexOf(';', from);
    proxy = proxy.mid(from, end < 0 ? -1 : end - from);
  }
  const qsizetype colon = proxy.indexOf(':');
  if (colon < 0) return {proxy, 0};
  bool number = false;
  const int port = proxy.mid(colon + 1).toInt(&number);
  return {proxy.left(colon), number ? port : 0};
}

}  // namespace service
