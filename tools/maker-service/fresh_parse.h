#pragma once

#include <httplib.h>

#include <string>

#include "behaviour_rules.h"
#include "catalogue.h"

namespace maker {

// The fresh parse at "/interface/parsem-qorvi.php?id=&url=&format=&fsn=": a request signed with
// `salt` gets the album answer (the format's own when the catalogue has one); any other gets 403.
void RegisterFreshParse(httplib::Server& server, const Catalogue& catalogue,
                        const std::string& salt, const RuleBook& rules);

}  // namespace maker
