#pragma once

#include <httplib.h>

#include "behaviour_rules.h"
#include "catalogue.h"

namespace maker {

// The album answer at the cached page "/diy/dud00<id>.htm" and at "/diy.php?id=", and the album's
// web page address at "/sendurl.php?id=".
void RegisterAlbumPages(httplib::Server& server, const Catalogue& catalogue, const RuleBook& rules);

}  // namespace maker
