/*
 * Wraps the three stages of writing a muxed file with FFmpeg. CreateOutput allocates a context for
 * a named format, StartOutput opens the file and writes the header once the streams exist, and
 * FinishOutput writes the trailer and closes the file; each failing FFmpeg call becomes a
 * MediaError.
 */
#include "output_file.h"

#include "media_error.h"

namespace media {

OutputPtr CreateOutput(const std::string& path, const char* formatName) {
  AVFormatContext* raw = nullptr;
  // A null context without a negative code is reported as ENOMEM.
  if (const int error = avformat_alloc_output_context2(&raw, nullptr, formatName, path.c_str());
      error < 0 || !raw)
    ThrowAvError(std::string("cannot make a ") + formatName + " file",
                 error < 0 ? error : AVERROR(ENOMEM));
  return OutputPtr(raw);
}

void StartOutput(AVFormatContext& output, const std::string& path) {
  // Formats flagged AVFMT_NOFILE do their own I/O, so no file is opened or closed for them.
  if (!(output.oformat->flags & AVFMT_NOFILE)) {
    if (const int error = avio_open(&output.pb, path.c_str(), AVIO_FLAG_WRITE); error < 0)
      ThrowAvError("cannot write " + path, error);
  }
  if (const int error = avformat_write_header(&output, nullptr); error < 0)
    ThrowAvError("cannot start " + path, error);
}

void FinishOutput(AVFormatContext& output, const std::string& path) {
  if (const int error = av_write_trailer(&output); error < 0)
    ThrowAvError("cannot finish " + path, error);
  if (!(output.oformat->flags & AVFMT_NOFILE)) {
    if (const int error = avio_closep(&output.pb); error < 0)
      ThrowAvError("cannot write " + path, error);
  }
}

}  // namespace media
