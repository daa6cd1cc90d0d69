#include "code_page.h"

#include <iconv.h>

#include <cerrno>

namespace maker {
namespace {

// The whole input converted; nothing when iconv meets a sequence it cannot read. Both code pages
// are stateless, so nothing is left to flush at the end.
std::optional<std::string> Recode(const char* to, const char* from, const std::string& input) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(input.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  size_t used = 0;
  bool readable = true;
  while (inLeft > 0) {
    char* dst = out.data() + used;
    size_t outLeft = out.size() - used;
    const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    used = static_cast<size_t>(dst - out.data());
    if (rc != static_cast<size_t>(-1)) break;
    if (errno != E2BIG) {
      readable = false;
      break;
    }
    out.resize(out.size() * 2);
  }
  iconv_close(cd);
  if (!readable) return std::nullopt;
  out.resize(used);
  return out;
}

}  // namespace

std::optional<std::string> Utf8To936(const std::string& text) {
  return Recode("CP936//TRANSLIT", "UTF-8", text);
}

std::optional<std::string> Cp936ToUtf8(const std::string& bytes) {
  return Recode("UTF-8", "CP936", bytes);
}

bool IsUtf8(const std::string& bytes) { return Recode("UTF-8", "UTF-8", bytes).has_value(); }

}  // namespace maker
