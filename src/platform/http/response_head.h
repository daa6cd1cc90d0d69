#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace platform {

// No real answer is larger (1 PiB); a larger announced length is a lie and counts as none, so no
// sum of sizes can overflow.
inline constexpr qint64 kLargestLength = qint64{1} << 50;

// The status line and header lines of one HTTP answer, as received.
class ResponseHead {
 public:
  ResponseHead() = default;
  explicit ResponseHead(const QByteArray& statusLine);

  void AddLine(const QByteArray& line);

  int status() const { return status_; }
  // The announced Content-Length, -1 when there is none or it is beyond belief.
  qint64 contentLength() const;
  // The first value of a header, matched without regard to case; empty when absent.
  QByteArray Value(const QByteArray& name) const;
  // The status line and every header line, without line ends.
  const QList<QByteArray>& lines() const { return lines_; }
  // Every line followed by CR LF.
  QByteArray Text() const;

 private:
  int status_ = 0;
  QList<QByteArray> lines_;
};

}  // namespace platform
