/*
 * Reads a test's behaviour rule from control request parameters and keeps rules by path in a
 * RuleBook guarded by a mutex. Find copies the path's rule and counts each admitted request, so
 * the copy carries its request number. Set replaces a rule and restarts its count, and Clear drops
 * all rules and counts together.
 */
#include "behaviour_rules.h"

#include <algorithm>
#include <charconv>

#include "cookie_pairs.h"
#include "text_parts.h"

namespace maker {
namespace {

// A missing parameter is fine and leaves `out` unset. The whole text must parse as the number
// type, so "12x" or an empty value fails. For an unsigned type, "-1" fails too.
template <typename Number>
bool ReadNumber(const httplib::Request& request, const char* name, std::optional<Number>& out) {
  if (!request.has_param(name)) return true;
  const std::string text = request.get_param_value(name);
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

// "P1,P2,...", no entry empty.
bool ReadList(const httplib::Request& request, const char* name, std::vector<std::string>& out) {
  if (!request.has_param(name)) return true;
  out = SplitText(request.get_param_value(name), ',');
  // "a,,b" or a trailing comma makes an empty entry, which fails the rule.
  return std::none_of(out.begin(), out.end(), [](const std::string& part) { return part.empty(); });
}

// "NAME=VALUE" with a name.
bool ReadCookiePair(const httplib::Request& request, const char* name,
                    std::optional<std::string>& out) {
  if (!request.has_param(name)) return true;
  const std::string pair = request.get_param_value(name);
  const size_t equals = pair.find('=');
  // Both "=v" (no name) and "name" (no "=") fail, while "a=" passes with an empty value.
  if (equals == 0 || equals == std::string::npos) return false;
  out = pair;
  return true;
}

// Only the exact value "1" turns a switch on; any other value, or none, leaves it off.
bool ReadSwitch(const httplib::Request& request, const char* name) {
  return request.has_param(name) && request.get_param_value(name) == "1";
}

}  // namespace

std::optional<BehaviourRule> RuleFromParams(const httplib::Request& request) {
  BehaviourRule rule;
  if (!ReadNumber(request, "status", rule.status) ||
      !ReadNumber(request, "stall_after", rule.stallAfter) ||
      !ReadNumber(request, "drop_after", rule.dropAfter) ||
      !ReadNumber(request, "header_bytes", rule.headerBytes) ||
      !ReadNumber(request, "expire_after_requests", rule.expireAfterRequests) ||
      !ReadList(request, "in_turn", rule.inTurn) ||
      !ReadCookiePair(request, "require_cookie", rule.requireCookie))
    return std::nullopt;
  // These text values are taken as given and never make the rule fail.
  if (request.has_param("content_length"))
    rule.contentLength = request.get_param_value("content_length");
  if (request.has_param("body")) rule.body = request.get_param_value("body");
  if (request.has_param("redirect")) rule.redirect = request.get_param_value("redirect");
  if (request.has_param("set_cookie")) rule.setCookie = request.get_param_value("set_cookie");
  rule.gzip = ReadSwitch(request, "gzip");
  rule.html = ReadSwitch(request, "html");
  rule.chunked = ReadSwitch(request, "chunked");
  rule.endless = ReadSwitch(request, "endless");
  return rule;
}

bool BehaviourRule::Admits(const httplib::Request& request) const {
  // A rule with no required cookie admits every request.
  return !requireCookie || HoldsCookie(request, *requireCookie);
}

void RuleBook::Set(const std::string& path, const BehaviourRule& rule) {
  std::lock_guard lock(mutex_);
  rules_[path] = rule;
  // Forgetting the count makes the new rule's first admitted request number 1.
  requests_.erase(path);
}

std::optional<BehaviourRule> RuleBook::Find(const httplib::Request& request) const {
  std::lock_guard lock(mutex_);
  const auto found = rules_.find(request.path);
  if (found == rules_.end()) return std::nullopt;
  BehaviourRule rule = found->second;
  // A refused request never reaches the behaviours that count, such as `in_turn`.
  if (rule.Admits(request)) rule.requestNumber = ++requests_[request.path];
  return rule;
}

void RuleBook::Clear() {
  std::lock_guard lock(mutex_);
  rules_.clear();
  requests_.clear();
}

}  // namespace maker
