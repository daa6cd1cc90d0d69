#pragma once

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "behaviour_rules.h"

namespace maker {

// The album catalogue folder; its files are UTF-8 (see the README for the layout).
class Catalogue {
 public:
  explicit Catalogue(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Each gives nothing when the file is missing or a name is not a plain file name.
  std::optional<std::string> AlbumAnswer(const std::string& id) const;
  // The format's own answer when the catalogue has one, else the album answer.
  std::optional<std::string> FormatAnswer(const std::string& id, const std::string& format) const;
  std::optional<std::string> PageAddress(const std::string& id) const;
  std::optional<std::string> SiteSettings(const std::string& sourceName) const;

 private:
  std::filesystem::path folder_;
};

// Sends a catalogue text under the path's rule: "{base}" becomes this service's address, and the
// text goes out in code page 936. No text is 404.
void SendCatalogueText(const httplib::Request& request, httplib::Response& response,
                       const RuleBook& rules,
                       const std::function<std::optional<std::string>()>& text);

}  // namespace maker
