#pragma once

#include <httplib.h>

#include <filesystem>

#include "behaviour_rules.h"

namespace maker {

// Serves the files of `folder` by request path, with byte ranges, and applies the test's rules.
// It answers every path, so register it after every other handler.
void RegisterMediaHost(httplib::Server& server, const std::filesystem::path& folder,
                       const RuleBook& rules);

}  // namespace maker
