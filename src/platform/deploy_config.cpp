/*
 * Loads deployment settings from the first deploy.ini found, checking the install folder before
 * the system folder. Built-in values of DeployConfig stand for every key the file lacks. After
 * reading, update and site fall back to the service address and the connectivity probe falls back
 * to site, so these fallbacks follow a service given in the file.
 */
#include "platform/deploy_config.h"

#include <QFileInfo>

#include "platform/ini_profile.h"

namespace platform {
namespace {

// The install folder's file wins; a packaged install keeps the operator's file under /etc.
QString DeployFile(const QString& installFolder, const QString& systemFolder) {
  // Each folder is joined directly to the file name, so it must end with a separator; an empty
  // folder is skipped.
  for (const QString& folder : {installFolder, systemFolder})
    if (!folder.isEmpty() && QFileInfo::exists(folder + "deploy.ini")) return folder + "deploy.ini";
  return {};
}

}  // namespace

DeployConfig LoadDeployConfig(const QString& installFolder, const QString& systemFolder) {
  DeployConfig config;
  if (const QString path = DeployFile(installFolder, systemFolder); !path.isEmpty()) {
    const IniProfile ini(path);
    // Each key's default is the struct's current value, so a key missing from the file leaves the
    // built-in value in place.
    const auto read = [&ini](const char* key, QString* value) {
      *value = ini.Read("deploy", key, *value);
    };
    // This is true only when the file itself gives a non-blank service; the built-in address does
    // not count.
    config.serviceConfigured = !ini.Read("deploy", "service", {}).trimmed().isEmpty();
    read("service", &config.service);
    read("domain", &config.domain);
    read("update", &config.update);
    read("site", &config.site);
    read("salt", &config.salt);
    read("flvjoin_salt", &config.flvjoinSalt);
    read("mp4join_salt", &config.mp4joinSalt);
    read("flvjoin_md5", &config.flvjoinMd5);
    read("mp4join_md5", &config.mp4joinMd5);
    read("downrtmp_md5", &config.downrtmpMd5);
    read("probe_referer", &config.probeReferer);
    read("connectivity_probe", &config.connectivityProbe);
    read("cookie_site", &config.cookieSite);
    read("contact", &config.contact);
    // Reads the same way as above, filling the per-site values in config.sites.
    const auto site = [&ini](const char* key, QString* value) {
      *value = ini.Read("deploy", key, *value);
    };
    site("youku_key", &config.sites.youkuKey);
    site("youku_player", &config.sites.youkuPlayer);
    site("xunlei_key", &config.sites.xunleiKey);
    site("baofeng_from", &config.sites.baofengFrom);
    site("baofeng_to", &config.sites.baofengTo);
    site("cto51_key", &config.sites.cto51Key);
    site("pptv_relay", &config.sites.pptvRelay);
  }
  // These fallbacks apply even when no file exists; then update and site both equal the built-in
  // service address.
  if (config.update.isEmpty()) config.update = config.service;
  if (config.site.isEmpty()) config.site = config.service;
  // This runs after the site fallback, so when neither value is set the probe ends up as the
  // service address.
  if (config.connectivityProbe.isEmpty()) config.connectivityProbe = config.site;
  return config;
}

}  // namespace platform
