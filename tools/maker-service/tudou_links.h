#pragma once

#include <string>

namespace maker {

// Tudou's link interface gets its document as Base64 and answers every "<v>…</v>" value in it,
// in order, one per line joined with "\r\n"; nothing when there is none or the Base64 is broken.
std::string TudouLinks(const std::string& base64Document);

}  // namespace maker
