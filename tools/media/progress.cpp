/*
 * Computes join progress from file sizes read once at construction. An input's start offset in
 * before_ plus its reported position, over the total, gives a percentage capped at 99 until Done;
 * Show passes on only values above the last one.
 */
#include "progress.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace media {

Progress::Progress(const std::vector<std::string>& inputs, Listener listener, std::stop_token stop)
    : listener_(std::move(listener)), stop_(std::move(stop)) {
  for (const std::string& input : inputs) {
    before_.push_back(total_);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(input, error);
    // A size that cannot be read counts as zero bytes.
    if (!error) total_ += size;
  }
  Show(0);
}

void Progress::Report(size_t index, std::int64_t position) {
  if (stop_.stop_requested()) throw JoinCancelled();
  if (total_ == 0 || index >= before_.size()) return;
  const std::uint64_t read =
      before_[index] + static_cast<std::uint64_t>(std::max<std::int64_t>(position, 0));
  // With before_ {0, 600} and a total of 1000, input 1 at position 300 gives 900*100/1000 = 90.
  Show(static_cast<int>(std::min<std::uint64_t>(read * 100 / total_, 99)));
}

void Progress::Done() { Show(100); }

void Progress::Show(int percent) {
  if (percent <= shown_) return;
  shown_ = percent;
  listener_(percent);
}

Progress::Listener PrintPercent(std::FILE* out) {
  return [out](int percent) {
    // A reader that went away must not stop the work: write errors are ignored (SIGPIPE is too).
    std::fprintf(out, "%d%%\n", percent);
    std::fflush(out);
  };
}

}  // namespace media
