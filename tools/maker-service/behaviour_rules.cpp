#include "behaviour_rules.h"

#include <charconv>

namespace maker {
namespace {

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
      !ReadNumber(request, "expire_after_requests", rule.expireAfterRequests))
    return std::nullopt;
  if (request.has_param("content_length"))
    rule.contentLength = request.get_param_value("content_length");
  if (request.has_param("body")) rule.body = request.get_param_value("body");
  if (request.has_param("redirect")) rule.redirect = request.get_param_value("redirect");
  rule.gzip = ReadSwitch(request, "gzip");
  rule.html = ReadSwitch(request, "html");
  rule.chunked = ReadSwitch(request, "chunked");
  rule.endless = ReadSwitch(request, "endless");
  return rule;
}

void RuleBook::Set(const std::string& path, const BehaviourRule& rule) {
  std::lock_guard lock(mutex_);
  rules_[path] = rule;
  requests_.erase(path);
}

std::optional<BehaviourRule> RuleBook::Find(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = rules_.find(path);
  if (found == rules_.end()) return std::nullopt;
  BehaviourRule rule = found->second;
  rule.requestNumber = ++requests_[path];
  return rule;
}

void RuleBook::Clear() {
  std::lock_guard lock(mutex_);
  rules_.clear();
  requests_.clear();
}

}  // namespace maker
