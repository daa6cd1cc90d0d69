#pragma once

#include <QByteArray>
#include <optional>

namespace service {

// Inflating past this fails: such a body is a bomb, not a page.
inline constexpr qsizetype kLargestInflatedBody = 64 * 1024 * 1024;

// Answer bodies whose second and third bytes are 0x8B 0x08 (a gzip header) are inflated with
// automatic gzip/zlib header detection; any other body is returned unchanged. Nothing when the
// inflation fails or passes kLargestInflatedBody.
std::optional<QByteArray> InflateIfGzip(const QByteArray& body);

}  // namespace service
