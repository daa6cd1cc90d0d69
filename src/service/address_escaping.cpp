/*
 * Percent-decoding and percent-encoding of byte strings, and the address normalisation built from
 * them. An address is decoded, converted from the system code page to UTF-8, and re-encoded. A
 * fixed list of escapes is then turned back into the characters an address needs. Values put into
 * queries use a separate, narrower escaping that writes "%20" for blanks.
 */
#include "service/address_escaping.h"

#include <QString>
#include <utility>

#include "platform/locale_codepage.h"

namespace service {
namespace {

bool IsAsciiAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The cast to unsigned keeps bytes above 0x7F from indexing the table with a negative value. For
// example, byte 0xE4 gives "%E4", with upper-case digits.
void AppendPercentByte(QByteArray& out, char byte) {
  static const char kHex[] = "0123456789ABCDEF";
  const auto value = static_cast<unsigned char>(byte);
  out += '%';
  out += kHex[value >> 4];
  out += kHex[value & 0x0F];
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<QByteArray> PercentDecode(const QByteArray& text) {
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c != '%') {
      out += c;
    } else {
      // A "%" needs two more bytes after it. At index i in a text of size n, i + 2 must be below
      // n, so "ab%4" (i = 2, n = 4) fails.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // For example, "%4a" gives high 4 and low 10, so 4 * 16 + 10 = 74, the byte 'J'.
      out += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return out;
}

QByteArray PercentEncode(const QByteArray& text) {
  static const QByteArray kKept = "!$'()*-.@_";
  QByteArray out;
  out.reserve(text.size() * 3);
  for (const char c : text) {
    if (IsAsciiAlphanumeric(c) || kKept.contains(c))
      out += c;
    else if (c == ' ')
      out += '+';
    else
      AppendPercentByte(out, c);
  }
  return out;
}

std::optional<QByteArray> NormaliseAddress(const QByteArray& address) {
  const std::optional<QByteArray> decoded = PercentDecode(address);
  if (!decoded) return std::nullopt;
  QByteArray text = PercentEncode(platform::FromAnsi(*decoded).toUtf8());
  // A secure address stays secure: "https://" is not turned into "http://".
  static const std::pair<const char*, const char*> kRestored[] = {
      {" ", "%20"}, {"%2F", "/"}, {"%3A", ":"}, {"%3F", "?"}, {"%3D", "="},
      {"%25", "%"}, {"%21", "!"}, {"%2B", "+"}, {"%26", "&"}, {"%2C", ","}};
  // The pairs are applied in table order, trimming the text each time. "%25" is restored after
  // "%2F" to "%3D", so a "%" of the decoded text comes back bare.
  for (const auto& [from, to] : kRestored) text = text.trimmed().replace(from, to);
  return text;
}

// Unlike PercentEncode, this also escapes "!$'()*@" and writes a blank as "%20" rather than "+".
// For example, "a b!" gives "a%20b%21".
QByteArray EscapeQueryValue(const QByteArray& value) {
  QByteArray out;
  out.reserve(value.size() * 3);
  for (const char c : value) {
    if (c == ' ')
      out += "%20";
    else if (IsAsciiAlphanumeric(c) || c == '-' || c == '.' || c == '_')
      out += c;
    else
      AppendPercentByte(out, c);
  }
  return out;
}

}  // namespace service
