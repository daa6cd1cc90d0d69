#pragma once

#include <QByteArray>
#include <optional>

namespace service {

// Answer bodies whose second and third bytes are 0x8B 0x08 (a gzip header) are inflated with
// automatic gzip/zlib header detection; any other body is returned unchanged. Nothing when the
// inflation fails.
std::optional<QByteArray> InflateIfGzip(const QByteArray& body);

}  // namespace service
