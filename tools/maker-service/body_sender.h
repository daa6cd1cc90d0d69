#pragma once

#include <httplib.h>

#include "answer.h"

namespace maker {

// Announces the whole body's length and streams it, so a stall or a drop leaves the client short.
void SendAnswer(httplib::Response& response, Answer answer);

}  // namespace maker
