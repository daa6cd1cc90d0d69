#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace maker {

// The bytes of the file at `relative` under `folder`; nothing when it is missing or when the path
// would lead out of the folder.
std::optional<std::string> ReadFileUnder(const std::filesystem::path& folder,
                                         const std::string& relative);

}  // namespace maker
