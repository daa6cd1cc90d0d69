/*
 * Parses and checks fresh-parse requests: SplitFreshParseQuery cuts the raw target into its four
 * keys, SignedPageText rebuilds the text the client hashed from the still-encoded url, and
 * SignatureHolds compares the MD5 of salt, that text and the format against fsn.
 */
#include "request_signature.h"

#include <httplib.h>

#include "code_page.h"
#include "lower_hex.h"

namespace maker {
namespace {

bool IsKeptByEscaping(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
         c == '.' || c == '_';
}

std::string Escape(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == ' ') {
      out += "%20";
    } else if (IsKeptByEscaping(c)) {
      out += c;
    } else {
      out += '%';
      // Hex digits are upper case, so byte 0xE4 becomes "%E4"; text escaped in lower case would
      // hash differently.
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

std::string Decoded(const std::string& sent) { return httplib::detail::decode_url(sent, true); }

}  // namespace

std::optional<FreshParseQuery> SplitFreshParseQuery(const std::string& target) {
  const size_t question = target.find('?');
  if (question == std::string::npos) return std::nullopt;
  const std::string query = target.substr(question + 1);
  constexpr std::string_view kId = "id=", kUrl = "&url=", kFormat = "&format=", kFsn = "&fsn=";
  if (query.rfind(kId, 0) != 0) return std::nullopt;
  const size_t url = query.find(kUrl);
  // The last "&format=" and "&fsn=" are taken, so copies inside the page address stay in it:
  // "id=7&url=a&format=b&format=mp4&fsn=x" gives url "a&format=b", format "mp4" and fsn "x".
  const size_t format = query.rfind(kFormat);
  const size_t fsn = query.rfind(kFsn);
  if (url == std::string::npos || format == std::string::npos || fsn == std::string::npos ||
      format < url + kUrl.size() || fsn < format + kFormat.size())
    return std::nullopt;
  return FreshParseQuery{
      Decoded(query.substr(kId.size(), url - kId.size())),
      query.substr(url + kUrl.size(), format - url - kUrl.size()),
      Decoded(query.substr(format + kFormat.size(), fsn - format - kFormat.size())),
      Decoded(query.substr(fsn + kFsn.size())),
  };
}

std::string SignedPageText(const std::string& sentUrl) {
  const std::string page = Decoded(sentUrl);
  return Escape(IsUtf8(page) ? Utf8To936(page).value_or(page) : page);
}

bool SignatureHolds(const FreshParseQuery& query, const std::string& salt) {
  const std::string expected =
      Md5Hex(salt + SignedPageText(query.sentUrl) + "&format=" + query.format);
  return query.fsn == expected;
}

}  // namespace maker
