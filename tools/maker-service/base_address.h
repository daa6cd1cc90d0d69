#pragma once

#include <string>

namespace maker {

// Catalogue texts and text media write "{base}" where they mean this service's own address, so
// they work on whatever port the service got.
std::string WithBase(std::string text, int port);

}  // namespace maker
