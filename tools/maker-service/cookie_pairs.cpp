/*
 * Tests a request's Cookie headers for one exact NAME=VALUE pair by splitting each header at ";"
 * and comparing each trimmed piece whole.
 */
#include "cookie_pairs.h"

#include "text_parts.h"

namespace maker {
namespace {

bool HeaderHolds(const std::string& header, const std::string& pair) {
  constexpr char kBlanks[] = " \t";
  for (const std::string& part : SplitText(header, ';')) {
    const size_t first = part.find_first_not_of(kBlanks);
    // A piece of blanks only, as after a trailing ";", is skipped.
    if (first == std::string::npos) continue;
    // The match is exact, so "a=1" does not match "a=12" or "A=1".
    if (part.substr(first, part.find_last_not_of(kBlanks) - first + 1) == pair) return true;
  }
  return false;
}

}  // namespace

bool HoldsCookie(const httplib::Request& request, const std::string& pair) {
  // HTTP/1.1 clients send one Cookie header, but nothing forbids several.
  for (size_t i = 0; i < request.get_header_value_count("Cookie"); ++i)
    if (HeaderHolds(request.get_header_value("Cookie", i), pair)) return true;
  return false;
}

}  // namespace maker
