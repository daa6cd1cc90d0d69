#pragma once

#include <httplib.h>

#include <filesystem>
#include <string>

#include "behaviour_rules.h"

namespace maker {

// Answers the request with the file at media path `path` (a request path's form) under the
// request's rule, exactly as the media host answers its own paths: ranges, HEAD, 404.
void SendMedia(const httplib::Request& request, httplib::Response& response,
               const std::filesystem::path& folder, const std::string& path, const RuleBook& rules);

// Serves the files of `folder` by request path, with byte ranges, and applies the test's rules.
// It answers every path, so register it after every other handler.
void RegisterMediaHost(httplib::Server& server, const std::filesystem::path& folder,
                       const RuleBook& rules);

}  // namespace maker
