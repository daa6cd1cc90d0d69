#pragma once

#include <stdexcept>
#include <string>

namespace media {

// A failure a tool reports on one stderr line before it exits non-zero.
class MediaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Keeps FFmpeg's own error messages instead of printing them, so the tool's one line can carry
// the latest as its detail.
void CaptureAvLog();

// FFmpeg's text for an AVERROR code.
std::string AvErrorText(int error);

// Throws a MediaError: `what`, ": ", FFmpeg's text for `error` and, in parentheses, the last
// message FFmpeg logged ("moov atom not found").
[[noreturn]] void ThrowAvError(const std::string& what, int error);

}  // namespace media
