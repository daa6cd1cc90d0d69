#pragma once

#include <httplib.h>

#include <functional>

#include "behaviour_rules.h"
#include "body_sender.h"

namespace maker {

// The answer a path gives under a test's rule: a refusal without the rule's cookie, a redirect, or
// the rule's body or page in place of the path's own answer, then gzip, a forced status, a stall
// or a drop, and the rule's Set-Cookie. `ownAnswer` is only asked when the rule leaves the body to
// the path.
Answer AnswerUnderRule(const BehaviourRule& rule, const httplib::Request& request,
                       const std::function<Answer()>& ownAnswer);

// Sends `ownAnswer` under the request's rule (the path's requests counted as by RuleBook::Find).
void SendUnderRule(const httplib::Request& request, httplib::Response& response,
                   const RuleBook& rules, const std::function<Answer()>& ownAnswer);

}  // namespace maker
