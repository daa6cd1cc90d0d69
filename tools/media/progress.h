#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace media {

// Prints "N%" lines by bytes read over the inputs' total size. Each line is flushed on its own so
// a reader of small blocks sees it as a short block of its own. It stays below 100 until Done.
class Progress {
 public:
  // Prints "0%".
  Progress(const std::vector<std::string>& inputs, std::FILE* out);

  // `position` bytes of input `index` are read (every earlier input is read whole).
  void Report(size_t index, std::int64_t position);

  // Prints "100%".
  void Done();

 private:
  void Print(int percent);

  std::FILE* out_;
  std::vector<std::uint64_t> before_;  // bytes of the inputs before each input
  std::uint64_t total_ = 0;
  int shown_ = -1;
};

}  // namespace media
