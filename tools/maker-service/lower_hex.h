#pragma once

#include <string>

namespace maker {

// `bytes` written as lower-case hexadecimal, two digits a byte.
std::string LowerHex(const unsigned char* bytes, size_t count);

// The lower-case hexadecimal MD5 digest of `text`.
std::string Md5Hex(const std::string& text);

}  // namespace maker
