/*
 * Maps a request-style relative path to a regular file inside a folder, and reads files whole.
 */
#include "served_files.h"

#include <fstream>
#include <iterator>

namespace maker {

std::optional<std::filesystem::path> FileUnder(const std::filesystem::path& folder,
                                               const std::string& relative) {
  // relative_path drops a leading root, so "/a/b.mp4" lands at folder/a/b.mp4, not at the
  // filesystem root.
  const std::filesystem::path inside = std::filesystem::path(relative).relative_path();
  // Any ".." part is refused outright, even one that would stay inside the folder.
  for (const auto& part : inside)
    if (part == "..") return std::nullopt;
  std::filesystem::path file = folder / inside;
  if (!std::filesystem::is_regular_file(file)) return std::nullopt;
  return file;
}

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> ReadFileUnder(const std::filesystem::path& folder,
                                         const std::string& relative) {
  const std::optional<std::filesystem::path> file = FileUnder(folder, relative);
  if (!file) return std::nullopt;
  return FileBytes(*file);
}

}  // namespace maker
