/*
 * Holds the default site values and overlays the values that a tagged text gives.
 */
#include "service/site_settings.h"

#include <QRegularExpression>

namespace service {

SiteSettings DefaultSiteSettings() {
  SiteSettings settings;
  settings.Z = "5";
  // The extensions are separated by "@@", which ExtensionListed relies on.
  settings.E = "@@.flv@@.mp4@@.f4v@@.m4v@@.flx@@.hlv@@.rm@@.rmvb@@.3gp@@.wmv@@.fmv@@.flvx@@";
  return settings;
}

// Starts from the given settings, so a tag that is absent keeps its value. On a trimmed line, each
// tag found anywhere sets its field to the rest of the line after it, so "  <Z>3 " gives Z = "3".
// A later line overrides an earlier one, and a second tag on the same line ends up inside the
// first tag's value.
SiteSettings ReadSiteSettings(const QString& text, SiteSettings settings) {
  const std::pair<const char*, QString SiteSettings::*> tags[] = {
      {"<S>", &SiteSettings::S},   {"<Z>", &SiteSettings::Z},   {"<E>", &SiteSettings::E},
      {"<F>", &SiteSettings::F},   {"<P>", &SiteSettings::P},   {"<L>", &SiteSettings::L},
      {"<M>", &SiteSettings::M},   {"<V>", &SiteSettings::V},   {"<D>", &SiteSettings::D},
      {"<MM>", &SiteSettings::MM}, {"<VV>", &SiteSettings::VV}, {"<DD>", &SiteSettings::DD},
      {"<MK>", &SiteSettings::MK}, {"<VK>", &SiteSettings::VK}, {"<DK>", &SiteSettings::DK}};
  static const QRegularExpression lineBreak("\r\n|\r|\n");
  for (const QString& raw : text.split(lineBreak)) {
    const QString line = raw.trimmed();
    for (const auto& [tag, field] : tags) {
      const qsizetype at = line.indexOf(QLatin1String(tag));
      if (at >= 0) settings.*field = line.mid(at + qstrlen(tag));
    }
  }
  return settings;
}

bool ExtensionListed(const QString& list, const QString& ext) {
  // Plain substring search in which a match at position 0 does not count and an empty ext never
  // does. In the default list ".mp4" is found at 8, and ".m4" would also match inside ".m4v".
  return !ext.isEmpty() && list.indexOf(ext) > 0;
}

}  // namespace service
