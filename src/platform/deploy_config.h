#pragma once

#include <QString>

namespace platform {

// The secrets and hosts of the sites whose players compute their media addresses.
struct SiteKeys {
  QString youkuKey;     // "youku_key"
  QString youkuPlayer;  // "youku_player": the player host's address, without a final "/"
  QString xunleiKey;    // "xunlei_key"
  QString baofengFrom;  // "baofeng_from" and "baofeng_to": the key's substitution alphabets
  QString baofengTo;
  QString cto51Key;     // "cto51_key": 16 characters, decrypts the lesson's segment key
  QString pptvRelay;    // "pptv_relay": a relay of another operator, without a final "/"
};

// Values of the deployment, read from "deploy.ini" (section "deploy") in the install folder, else
// in the system folder. Secrets have no built-in value.
struct DeployConfig {
  QString service = "http://127.0.0.1:8360";
  QString domain = "127.0.0.1";
  QString update;  // defaults to `service`
  QString site;    // defaults to `service`
  QString salt;
  QString flvjoinSalt;
  QString mp4joinSalt;
  QString flvjoinMd5;
  QString mp4joinMd5;
  QString downrtmpMd5;  // expected digest of the served RTMP downloader
  QString probeReferer;
  QString connectivityProbe;  // defaults to `site`
  QString cookieSite;  // the source name of the portal whose renewal text is a cookie
  SiteKeys sites;
  QString contact = "请访问本软件的官方网站或发送电子邮件给我们";
  bool serviceConfigured = false;  // the file names a service: albums of a file may ask it too
};

inline constexpr char kSystemDeployFolder[] = "/etc/tesra/";

DeployConfig LoadDeployConfig(const QString& installFolder,
                              const QString& systemFolder = kSystemDeployFolder);

}  // namespace platform
