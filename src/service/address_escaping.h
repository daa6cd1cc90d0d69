#pragma once

#include <QByteArray>
#include <optional>

// Address normalisation and query-value escaping, on 8-bit text in the system code page.
namespace service {

// "%" and two hexadecimal digits become that byte, "+" a blank. A "%" without two hexadecimal
// digits after it gives nothing ("Invalid hex digit in URL").
std::optional<QByteArray> PercentDecode(const QByteArray& text);

// Keeps "!$'()*-.@_", digits and ASCII letters; a blank becomes "+"; every other byte "%XX".
QByteArray PercentEncode(const QByteArray& text);

// What every request address goes through before it is sent: decode, system code page to UTF-8,
// encode, then restore the characters an address needs. Nothing when the decoding fails.
std::optional<QByteArray> NormaliseAddress(const QByteArray& address);

// For values put into request addresses: a blank becomes "%20"; "-._", digits and ASCII letters
// stay; every other byte becomes "%XX".
QByteArray EscapeQueryValue(const QByteArray& value);

}  // namespace service
