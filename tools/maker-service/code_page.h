#pragma once

#include <optional>
#include <string>

// The maker's side speaks code page 936 (GBK) on the wire and keeps its files in UTF-8.
namespace maker {

// UTF-8 text in code page 936 (characters the code page lacks become "?"); nothing when the text
// is not UTF-8.
std::optional<std::string> Utf8To936(const std::string& text);
// Code page 936 bytes as UTF-8; nothing when they are not valid 936.
std::optional<std::string> Cp936ToUtf8(const std::string& bytes);
bool IsUtf8(const std::string& bytes);

}  // namespace maker
