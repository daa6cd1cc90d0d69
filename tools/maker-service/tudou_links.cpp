/*
 * Decodes a Base64 document with OpenSSL and gathers the text of each "<v>…</v>" pair in order,
 * each search resuming after the previous closing tag.
 */
#include "tudou_links.h"

#include <openssl/evp.h>

#include <string_view>
#include <vector>

namespace maker {
namespace {

std::string Base64Decoded(const std::string& text) {
  // Each four characters decode to three bytes, and the vector must hold all of them.
  std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
  const int length =
      EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
  if (length < 0) return {};
  // The decoder counts the bytes that padding stands for as zeros.
  const size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  // Example: "YQ==" decodes to a length of 3, and taking off two padding bytes leaves "a".
  return std::string(out.begin(), out.begin() + (length - static_cast<int>(padding)));
}

}  // namespace

std::string TudouLinks(const std::string& base64Document) {
  static constexpr std::string_view kOpen = "<v>", kClose = "</v>";
  const std::string document = Base64Decoded(base64Document);
  std::string links;
  bool first = true;
  for (size_t open = document.find(kOpen); open != std::string::npos;
       open = document.find(kOpen, open)) {
    const size_t value = open + kOpen.size();
    const size_t close = document.find(kClose, value);
    // An opening tag without a close ends the scan, and the values found so far stay.
    if (close == std::string::npos) break;
    if (!first) links += "\r\n";
    first = false;
    links += document.substr(value, close - value);
    // The next search starts past this close, so a "<v>" inside a value is never taken as a new
    // opening.
    open = close + kClose.size();
  }
  return links;
}

}  // namespace maker
