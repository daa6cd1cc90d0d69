#pragma once

#include <string>
#include <vector>

namespace maker {

// The pieces of `text` between separators, empty ones included ("" is one empty piece).
std::vector<std::string> SplitText(const std::string& text, char separator);

}  // namespace maker
