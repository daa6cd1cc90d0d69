/*
 * Encodes bytes as Base64 on a single line, with "_" standing in for each break every 76
 * characters. It also builds ASCII names by encoding a text's system code page bytes that way.
 */
#include "platform/base64_line.h"

#include "platform/locale_codepage.h"

namespace platform {

QByteArray Base64OneLine(const QByteArray& data) {
  constexpr int kLineLength = 76;
  const QByteArray encoded = data.toBase64();
  QByteArray out;
  out.reserve(encoded.size() + encoded.size() / kLineLength);
  for (qsizetype at = 0; at < encoded.size(); at += kLineLength) {
    // The separator goes only between chunks: 152 encoded characters give two chunks and one "_",
    // 153 give three chunks and two.
    if (at > 0) out += '_';
    out += encoded.mid(at, kLineLength);
  }
  return out;
}

QString Base64Name(const QString& text) {
  QString name = QString::fromLatin1(Base64OneLine(ToAnsi(text)));
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  return name;
}

}  // namespace platform
