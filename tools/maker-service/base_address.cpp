#include "base_address.h"

namespace maker {

std::string WithBase(std::string text, int port) {
  static constexpr std::string_view kPlaceholder = "{base}";
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  // The search resumes after the text just inserted.
  for (size_t at = text.find(kPlaceholder); at != std::string::npos;
       at = text.find(kPlaceholder, at + base.size()))
    text.replace(at, kPlaceholder.size(), base);
  return text;
}

}  // namespace maker
