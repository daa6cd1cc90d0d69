#pragma once

#include <string>

namespace media {

// A temporary file next to the final path. Until Commit renames it over the final path it is
// removed on every way out, interruption included, so a failed run leaves no partial output.
class TempOutput {
 public:
  TempOutput(std::string finalPath, const std::string& suffix);
  ~TempOutput();
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;

  const std::string& path() const { return path_; }

  // Throws MediaError when the rename fails.
  void Commit();

 private:
  std::string final_;
  std::string path_;
  bool committed_ = false;
};

}  // namespace media
