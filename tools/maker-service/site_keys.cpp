/*
 * Reads the [deploy] section of an ini file into SiteKeys by scanning lines: section headers
 * switch the scan on and off, and key=value lines inside it are trimmed and stored.
 */
#include "site_keys.h"

#include <fstream>
#include <map>

namespace maker {
namespace {

std::string Trimmed(const std::string& text) {
  constexpr char kBlanks[] = " \t\r";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::map<std::string, std::string> SectionValues(const std::filesystem::path& iniFile,
                                                 const std::string& section) {
  std::map<std::string, std::string> values;
  std::ifstream in(iniFile);
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    line = Trimmed(line);
    if (line.starts_with('[')) {
      // Only an exact "[deploy]" after trimming matches; a header of another section ends it, and
      // a repeated "[deploy]" resumes it.
      inSection = line == "[" + section + "]";
      continue;
    }
    const size_t equals = line.find('=');
    // Lines starting with ";" are comments, and for a repeated key the last value wins.
    if (inSection && !line.starts_with(';') && equals != std::string::npos)
      values[Trimmed(line.substr(0, equals))] = Trimmed(line.substr(equals + 1));
  }
  return values;
}

}  // namespace

SiteKeys ReadSiteKeys(const std::filesystem::path& iniFile) {
  std::map<std::string, std::string> values = SectionValues(iniFile, "deploy");
  // operator[] yields an empty string for a missing key, so a missing file or key gives an empty
  // secret.
  return SiteKeys{
      .youkuKey = values["youku_key"],
      .xunleiKey = values["xunlei_key"],
      .baofengFrom = values["baofeng_from"],
      .baofengTo = values["baofeng_to"],
      .aikechenSign = values["aikechen_sign"],
      .cto51Sign = values["cto51_sign"],
      .cto51Key = values["cto51_key"],
      .cto51SegmentKey = values["cto51_segment_key"],
      .pptvKey = values["pptv_key"],
  };
}

}  // namespace maker
