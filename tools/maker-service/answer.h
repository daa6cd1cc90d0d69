#pragma once

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace maker {

// Bytes of a file on disk that an answer sends without holding them in memory.
struct FileSlice {
  std::filesystem::path path;
  size_t offset = 0;
  size_t length = 0;
};

// One answer as the service sends it, possibly cut short on purpose. Its body is `body`, or
// `file` when that is set.
struct Answer {
  int status = 200;
  std::string contentType = "text/plain";
  std::string body;
  std::optional<FileSlice> file;
  httplib::Headers headers;
  std::optional<size_t> stallAfter;  // after this many body bytes, send nothing more
  std::optional<size_t> dropAfter;   // after this many body bytes, close the connection
  std::optional<std::string> announcedLength;  // a Content-Length that is not the body's
  bool chunked = false;  // sent in chunks, with no Content-Length
  bool endless = false;  // chunks of the body, over and over, until the client goes

  size_t BodySize() const;
  // Keeps `count` bytes of the body from `first` on.
  void Cut(size_t first, size_t count);
  // Reads a file body into `body`, for rules that rework the bytes.
  void LoadFile();
};

}  // namespace maker
