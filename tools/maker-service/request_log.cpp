#include "request_log.h"

namespace maker {
namespace {

// httplib files the connection's addresses among the headers; they are not what the client sent.
bool IsConnectionDetail(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
         name == "LOCAL_PORT";
}

}  // namespace

void RequestLog::Record(const httplib::Request& request) {
  std::string block = request.method + " " + request.target + " " + request.version + "\n";
  for (const auto& [name, value] : request.headers)
    if (!IsConnectionDetail(name)) block += name + ": " + value + "\n";
  block += "\n";
  std::lock_guard lock(mutex_);
  text_ += block;
}

std::string RequestLog::Text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

void RequestLog::Clear() {
  std::lock_guard lock(mutex_);
  text_.clear();
}

}  // namespace maker
