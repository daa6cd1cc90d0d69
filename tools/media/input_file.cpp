#include "input_file.h"

#include "media_error.h"

namespace media {

InputPtr OpenInput(const std::string& path) {
  AVFormatContext* raw = nullptr;
  if (const int error = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); error < 0)
    ThrowAvError("cannot read " + path, error);
  InputPtr input(raw);
  // FLV announces its codecs only in its packets, so the parameters come from reading some.
  if (const int error = avformat_find_stream_info(input.get(), nullptr); error < 0)
    ThrowAvError("cannot read the streams of " + path, error);
  return input;
}

}  // namespace media
