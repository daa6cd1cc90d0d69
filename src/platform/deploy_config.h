#pragma once

#include <QString>

namespace platform {

// Values of the deployment, read from "deploy.ini" (section "deploy") in the install folder.
// Secrets have no built-in value.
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
  QString contact = "请访问本软件的官方网站或发送电子邮件给我们";
};

DeployConfig LoadDeployConfig(const QString& installFolder);

}  // namespace platform
