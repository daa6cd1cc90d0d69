#include "input_file.h"

#include "media_error.h"

namespace media {

namespace {

// What the tools join and remux, read from local files only: a downloaded file that is really a
// playlist or names another protocol would otherwise make them read whatever it points at.
constexpr char kAllowedFormats[] = "flv,mov,mpegts";
constexpr char kAllowedProtocols[] = "file";

}  // namespace

InputPtr OpenInput(const std::string& path) {
  AVFormatContext* raw = nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", kAllowedFormats, 0);
  av_dict_set(&options, "protocol_whitelist", kAllowedProtocols, 0);
  const int error = avformat_open_input(&raw, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (error < 0) ThrowAvError("cannot read " + path, error);
  InputPtr input(raw);
  // FLV announces its codecs only in its packets, so the parameters come from reading some.
  if (const int error = avformat_find_stream_info(input.get(), nullptr); error < 0)
    ThrowAvError("cannot read the streams of " + path, error);
  return input;
}

}  // namespace media
