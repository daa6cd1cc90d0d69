#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace maker {

// The file at `relative` under `folder`; nothing when it is missing or when the path would lead
// out of the folder.
std::optional<std::filesystem::path> FileUnder(const std::filesystem::path& folder,
                                               const std::string& relative);

// The bytes of a file; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& file);

// The bytes of FileUnder(folder, relative).
std::optional<std::string> ReadFileUnder(const std::filesystem::path& folder,
                                         const std::string& relative);

}  // namespace maker
