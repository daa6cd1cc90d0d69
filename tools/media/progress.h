#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace media {

// Thrown out of a join whose stop was requested.
class JoinCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

// A join's progress by bytes read over the inputs' total size, as whole percentages that only
// rise and stay below 100 until Done. Every report is also where a join notices a stop request.
class Progress {
 public:
  using Listener = std::function<void(int percent)>;

  // Shows 0.
  Progress(const std::vector<std::string>& inputs, Listener listener, std::stop_token stop);

  // `position` bytes of input `index` are read (every earlier input is read whole). Throws
  // JoinCancelled once a stop is requested.
  void Report(size_t index, std::int64_t position);

  // Shows 100.
  void Done();

 private:
  void Show(int percent);

  Listener listener_;
  std::stop_token stop_;
  std::vector<std::uint64_t> before_;  // bytes of the inputs before each input
  std::uint64_t total_ = 0;
  int shown_ = -1;
};

// Prints "N%" lines. Each line is flushed on its own so a reader of small blocks sees it as a short
// block of its own.
Progress::Listener PrintPercent(std::FILE* out);

}  // namespace media
