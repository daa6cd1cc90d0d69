/*
 * Writes bytes as lower-case hex, and uses that to print OpenSSL's MD5 digest of a string.
 */
#include "lower_hex.h"

#include <openssl/evp.h>

namespace maker {

std::string LowerHex(const unsigned char* bytes, size_t count) {
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < count; ++i) {
    // The high nibble comes first, so byte 0xA5 gives "a5".
    hex += kHex[bytes[i] >> 4];
    hex += kHex[bytes[i] & 0x0F];
  }
  return hex;
}

std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  return LowerHex(digest, length);
}

}  // namespace maker
