#pragma once

#include <QByteArray>
#include <optional>

#include "platform/http/http_request.h"
#include "service/proxy_settings.h"

namespace service {

inline constexpr char kStandardUserAgent[] = "Mozilla/5.0 (MSIE 9.0; Windows NT 6.1; Trident/5.0)";
// A server that sends nothing for this long has failed the request; nothing may hang start-up.
inline constexpr int kDocumentSilenceSeconds = 30;

// The GET that the fetch helpers make: the normalised address, the given agent (else the standard
// one), the current proxy values, the silence limit. Nothing when the address does not normalise.
std::optional<platform::HttpRequest> StandardRequest(const QByteArray& address,
                                                     const QByteArray& agent,
                                                     ProxyConnectionValue connectionValue);

// Only 200 and 206 count as a good answer.
bool IsAcceptedStatus(int status);

}  // namespace service
