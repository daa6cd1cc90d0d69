#pragma once

#include <string>

namespace maker {

// The bytes as one gzip member.
std::string Gzip(const std::string& bytes);

}  // namespace maker
