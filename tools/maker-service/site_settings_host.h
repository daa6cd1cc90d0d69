#pragma once

#include <httplib.h>

#include "behaviour_rules.h"
#include "catalogue.h"

namespace maker {

// The site settings of a source name at "/getset.php?url=<source name>".
void RegisterSiteSettings(httplib::Server& server, const Catalogue& catalogue,
                          const RuleBook& rules);

}  // namespace maker
