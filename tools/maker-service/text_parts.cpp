/*
 * Splits a string at a separator by repeated find, keeping empty pieces between separators.
 */
#include "text_parts.h"

namespace maker {

std::vector<std::string> SplitText(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  // The rest after the last separator, so "a," gives "a" and "".
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace maker
