#pragma once

#include <httplib.h>

#include "answer.h"

namespace maker {

// Announces the whole body's length and streams it, so a stall or a drop leaves the client short.
// The body goes out at `connectionRate` bytes a second at most (0: as fast as the client takes it).
void SendAnswer(httplib::Response& response, Answer answer, size_t connectionRate);

}  // namespace maker
