#pragma once

#include <httplib.h>

#include "behaviour_rules.h"
#include "request_log.h"

namespace maker {

inline constexpr char kControlPrefix[] = "/_maker/";

// The endpoints tests use to steer the service, and the request log of every other path.
// Register before any handler that answers every path.
void RegisterControlEndpoints(httplib::Server& server, RuleBook& rules, RequestLog& log);

}  // namespace maker
