#pragma once

#include <httplib.h>

#include <optional>
#include <string>

namespace maker {

// One answer as the service sends it, possibly cut short on purpose.
struct Answer {
  int status = 200;
  std::string contentType = "text/plain";
  std::string body;
  httplib::Headers headers;
  std::optional<size_t> stallAfter;  // after this many body bytes, send nothing more
  std::optional<size_t> dropAfter;   // after this many body bytes, close the connection
};

// Announces the whole body's length and streams it, so a stall or a drop leaves the client short.
void SendAnswer(httplib::Response& response, Answer answer);

}  // namespace maker
