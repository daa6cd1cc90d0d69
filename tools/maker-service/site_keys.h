#pragma once

#include <filesystem>
#include <string>

namespace maker {

// The secrets of the sites the service plays, from the [deploy] section of an ini file; the
// program's deploy.ini holds its share of the same values in the same section.
struct SiteKeys {
  std::string youkuKey;
  std::string xunleiKey;
  std::string baofengFrom;  // the program's substitution alphabets for Baofeng's key
  std::string baofengTo;
  std::string aikechenSign;
  std::string cto51Sign;
  std::string cto51Key;         // 16 characters: the AES-128 key of the lesson's segment key
  std::string cto51SegmentKey;  // what the 51cto lesson answer hands out, encrypted
  std::string pptvKey;
};

// Reads "key=value" lines of the [deploy] section (";" starts a comment line); a missing file or
// key leaves that value empty.
SiteKeys ReadSiteKeys(const std::filesystem::path& iniFile);

}  // namespace maker
