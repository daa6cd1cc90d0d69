#pragma once

#include <QString>

namespace service {

// The settings of the album's source site. Fields not used by the program are kept as read.
struct SiteSettings {
  QString S;  // referer of the worker's resume probe
  QString Z;
  QString E;  // extension list
  QString F;  // extensions whose files get ".flv"
  QString P;  // extensions whose files get ".mp4"
  QString L;  // site-wide no-resume value: "1" = never resume
  QString M, V, D, MM, VV, DD, MK, VK, DK;
};

// The values used when the settings cannot be fetched.
SiteSettings DefaultSiteSettings();

// Reads the tag lines of a settings text; each line is tested against every tag and gives the
// rest of the line after it. Tags not present keep the values of `start`.
SiteSettings ReadSiteSettings(const QString& text, SiteSettings start = {});

// Whether an extension list ("@@.flv@@.mp4@@") lists `ext` (with its dot).
bool ExtensionListed(const QString& list, const QString& ext);

}  // namespace service
