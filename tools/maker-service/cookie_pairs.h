#pragma once

#include <httplib.h>

#include <string>

namespace maker {

// Whether a Cookie header of the request holds `pair` ("NAME=VALUE") exactly; the header's pairs
// are separated by ";" with optional blanks.
bool HoldsCookie(const httplib::Request& request, const std::string& pair);

}  // namespace maker
