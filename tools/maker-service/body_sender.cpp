#include "body_sender.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "body_pace.h"

namespace maker {
namespace {

// Large pieces keep the service's own share of a transfer small; 256 KB still fits the cache.
constexpr size_t kPiece = 256 * 1024;
// A stalled answer is held this long, then dropped; tests end the service long before.
constexpr auto kStallHold = std::chrono::minutes(10);

// The body as the provider reads it, a piece at a time at the connection's rate: from memory, or
// from its file through one descriptor held while the answer is sent.
class BodyReader {
 public:
  BodyReader(Answer answer, size_t connectionRate)
      : answer_(std::move(answer)), pace_(connectionRate) {
    if (!answer_.file) return;
    fd_ = open(answer_.file->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0)
      posix_fadvise(fd_, static_cast<off_t>(answer_.file->offset),
                    static_cast<off_t>(answer_.file->length), POSIX_FADV_SEQUENTIAL);
  }
  ~BodyReader() {
    if (fd_ >= 0) close(fd_);
  }
  BodyReader(const BodyReader&) = delete;
  BodyReader& operator=(const BodyReader&) = delete;

  const Answer& answer() const { return answer_; }

  // Sends one piece of the body from `offset`, ending at `end` at the latest; false when the
  // client is gone or the file cannot be read.
  bool SendPiece(size_t offset, size_t end, httplib::DataSink& sink) {
    const size_t count = pace_.Admit(std::min(kPiece, end - offset));
    if (!answer_.file) return sink.write(answer_.body.data() + offset, count);
    if (fd_ < 0) return false;
    buffer_.resize(kPiece);
    const off_t at = static_cast<off_t>(answer_.file->offset + offset);
    const ssize_t got = pread(fd_, buffer_.data(), count, at);
    return got > 0 && sink.write(buffer_.data(), static_cast<size_t>(got));
  }

 private:
  Answer answer_;
  BodyPace pace_;
  int fd_ = -1;
  std::vector<char> buffer_;
};

}  // namespace

void SendAnswer(httplib::Response& response, Answer answer, size_t connectionRate) {
  response.status = answer.status;
  for (const auto& [name, value] : answer.headers) response.set_header(name, value);
  const size_t size = answer.BodySize();
  if (answer.chunked || answer.endless) {
    const std::string contentType = answer.contentType;
    const auto reader = std::make_shared<BodyReader>(std::move(answer), connectionRate);
    response.set_chunked_content_provider(
        contentType, [reader, size](size_t offset, httplib::DataSink& sink) {
          if (reader->answer().endless) return size > 0 && reader->SendPiece(0, size, sink);
          if (offset < size) return reader->SendPiece(offset, size, sink);
          sink.done();
          return true;
        });
    return;
  }
  // Set by hand: a provider without a length keeps httplib from cutting the body by the Range.
  response.set_header("Content-Length", answer.announcedLength.value_or(std::to_string(size)));
  const size_t cut = std::min(size, answer.stallAfter.value_or(answer.dropAfter.value_or(size)));
  const std::string contentType = answer.contentType;
  const auto reader = std::make_shared<BodyReader>(std::move(answer), connectionRate);
  response.set_content_provider(
      contentType, [reader, size, cut](size_t offset, httplib::DataSink& sink) {
        if (offset < cut) return reader->SendPiece(offset, cut, sink);
        if (offset < size) {
          if (reader->answer().stallAfter) std::this_thread::sleep_for(kStallHold);
          return false;  // httplib closes the connection in the middle of the body
        }
        sink.done();
        return true;
      });
}

}  // namespace maker
