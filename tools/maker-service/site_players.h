#pragma once

#include <httplib.h>

#include <filesystem>

#include "behaviour_rules.h"
#include "site_keys.h"

namespace maker {

// The sites whose players compute their media addresses: each checks what the player computed
// and then serves the media file as the media host does (or its own small text). A wrong value is
// refused with 403 "bad token" before any rule is looked at. Register before the media host.
void RegisterSitePlayers(httplib::Server& server, const std::filesystem::path& media,
                         const SiteKeys& keys, const RuleBook& rules);

}  // namespace maker
