#pragma once

#include <optional>
#include <string>

namespace maker {

// Lower-case hex of `plain` encrypted with AES-128-ECB under `key`, PKCS#7 padded (the way
// 51cto hands out a lesson's segment key); nothing unless the key is 16 bytes.
std::optional<std::string> AesEcbHex(const std::string& plain, const std::string& key);

}  // namespace maker
