#pragma once

#include <httplib.h>

#include <mutex>
#include <string>

namespace maker {

// Every request the service received, as it arrived, so a test can check what a client sent.
class RequestLog {
 public:
  void Record(const httplib::Request& request);
  // One block per request: "METHOD target VERSION", then "Name: value" lines, then a blank line.
  std::string Text() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

}  // namespace maker
