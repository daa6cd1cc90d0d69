/*
 * Inflates answer bodies that carry a gzip signature, in 16 KiB steps and under a total cap. Any
 * other body passes through unchanged.
 */
#include "service/gzip_body.h"

#include <zlib.h>

namespace service {
namespace {

constexpr int kAutoDetectHeader = 47;  // 15 window bits + 32: gzip or zlib header

// Only the second and third bytes are tested; the first is not.
bool LooksGzipped(const QByteArray& body) {
  return body.size() >= 3 && static_cast<unsigned char>(body[1]) == 0x8B &&
         static_cast<unsigned char>(body[2]) == 0x08;
}

std::optional<QByteArray> Inflate(const QByteArray& body) {
  z_stream stream{};
  if (inflateInit2(&stream, kAutoDetectHeader) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
  stream.avail_in = static_cast<uInt>(body.size());
  QByteArray out;
  char chunk[16384];
  int status = Z_OK;
  // Inflation stops on anything but Z_OK. Input that runs out before the stream ends stops with
  // Z_BUF_ERROR and yields nothing.
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
    // Passing the cap forces a non-end status, so the whole result is discarded.
    if (out.size() > kLargestInflatedBody) status = Z_MEM_ERROR;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) return std::nullopt;  // corrupt or cut short
  return out;
}

}  // namespace

std::optional<QByteArray> InflateIfGzip(const QByteArray& body) {
  return LooksGzipped(body) ? Inflate(body) : body;
}

}  // namespace service
