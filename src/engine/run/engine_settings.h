#pragma once

#include <QString>

#include "engine/run/shared_controls.h"
#include "platform/deploy_config.h"
#include "service/site_settings.h"

namespace engine {

// Values fixed for the life of a worker, copied into it when it is created.
struct EngineSettings {
  QString albumFolder;  // ends with "/"
  service::SiteSettings site;
  bool recordStatusCodes = true;  // the program was started without a second argument
  int localeId = 0;
  QByteArray serviceDomain;  // an address containing it is on the parsing service's host
  QString serviceBase;       // the parsing service's base address
  QByteArray salt;           // signs the service's renewal requests
  QByteArray probeReferer;   // the fixed referer of the address probe
  bool parkOnFullDisk = true;  // false without a window: a full disk fails the task instead
  QString toolFolder;     // ends with "/": the helper programs fetched for this user
  QString installFolder;  // ends with "/": the installation, which may hold them too
  QString cookieSite;     // the portal whose renewal text is the worker's cookie; empty: none
  platform::SiteKeys siteKeys;
  QString updateBase;     // the update server, which serves the RTMP downloader
  QString downloaderMd5;  // the RTMP downloader's expected digest
  // The addresses are the user's own (an album without the service): a playlist carries no kind,
  // so one that has not ended is recorded as a broadcast.
  bool playlistKindsUnknown = false;
};

}  // namespace engine
