#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace platform {

// The status line and header lines of one HTTP answer, as received.
class ResponseHead {
 public:
  ResponseHead() = default;
  explicit ResponseHead(const QByteArray& statusLine);

  void AddLine(const QByteArray& line);

  int status() const { return status_; }
  // The announced Content-Length, -1 when there is none.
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
