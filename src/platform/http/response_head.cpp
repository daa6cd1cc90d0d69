/*
 * Keeps an answer's status line as the first entry and its header lines after it. The status code
 * is parsed once on construction, while header lookups scan the lines again on each call.
 */
#include "platform/http/response_head.h"

namespace platform {

ResponseHead::ResponseHead(const QByteArray& statusLine) {
  lines_.append(statusLine);
  // "HTTP/1.1 206 Partial Content": the code is the second word.
  const QList<QByteArray> words = statusLine.simplified().split(' ');
  if (words.size() >= 2) status_ = words[1].toInt();
}

void ResponseHead::AddLine(const QByteArray& line) { lines_.append(line); }

qint64 ResponseHead::contentLength() const {
  bool ok = false;
  const qint64 length = Value("Content-Length").toLongLong(&ok);
  // A missing or non-numeric value fails the conversion and gives -1, as do negative lengths and
  // any above kLargestLength.
  return ok && length >= 0 && length <= kLargestLength ? length : -1;
}

QByteArray ResponseHead::Value(const QByteArray& name) const {
  // Starts at 1 so the status line is never taken for a header.
  for (qsizetype i = 1; i < lines_.size(); ++i) {
    const QByteArray& line = lines_[i];
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return line.mid(colon + 1).trimmed();
  }
  return {};
}

QByteArray ResponseHead::Text() const {
  QByteArray text;
  for (const QByteArray& line : lines_) text += line + "\r\n";
  return text;
}

}  // namespace platform
