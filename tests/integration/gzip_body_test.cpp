// Decoding of answer bodies.
#include "service/gzip_body.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// The text deflated with the given window bits (31 gives a gzip member, 15 a zlib stream).
QByteArray Deflated(const QByteArray& text, int windowBits) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  QByteArray out(static_cast<qsizetype>(deflateBound(&stream, text.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(static_cast<qsizetype>(stream.total_out));
  deflateEnd(&stream);
  return out;
}

const QByteArray kAnswer = QByteArray("<R>album</R><U>http://h/v.flv</U>").repeated(50);

TEST(InflateIfGzip, InflatesAGzipBody) {
  EXPECT_EQ(service::InflateIfGzip(Deflated(kAnswer, 31)), kAnswer);
}

TEST(InflateIfGzip, PassesOtherBodiesUnchanged) {
  // A zlib stream does not have the gzip bytes at offsets 1 and 2, so it is not sniffed.
  const QByteArray zlibStream = Deflated(kAnswer, 15);
  for (const QByteArray& body : {kAnswer, zlibStream, QByteArray("\x1F\x8B"), QByteArray()})
    EXPECT_EQ(service::InflateIfGzip(body), body);
}

TEST(InflateIfGzip, FailsWhenTheSniffedBodyDoesNotInflate) {
  const QByteArray gzip = Deflated(kAnswer, 31);
  for (const QByteArray& body : {QByteArray("A\x8B\x08 plain text"), gzip.left(gzip.size() / 2)})
    EXPECT_FALSE(service::InflateIfGzip(body).has_value());
}

// A small gzip body that would fill memory: it fails instead.
TEST(InflateIfGzip, FailsWhenTheBodyInflatesBeyondAnyPage) {
  const QByteArray bomb = Deflated(QByteArray(service::kLargestInflatedBody + 1, '\0'), 31);
  ASSERT_LT(bomb.size(), 1 << 20);
  EXPECT_FALSE(service::InflateIfGzip(bomb).has_value());
  const QByteArray large(service::kLargestInflatedBody, 'a');
  EXPECT_EQ(service::InflateIfGzip(Deflated(large, 31)), large);
}

}  // namespace
