/*
 * Builds the GET request shared by the fetch helpers and decides which statuses count as good.
 */
#include "service/request_profile.h"

#include "service/address_escaping.h"

namespace service {

std::optional<platform::HttpRequest> StandardRequest(const QByteArray& address,
                                                     const QByteArray& agent,
                                                     ProxyConnectionValue connectionValue) {
  // An address that does not normalise yields no request, and callers treat that as a failed
  // fetch.
  std::optional<QByteArray> url = NormaliseAddress(address);
  if (!url) return std::nullopt;
  platform::HttpRequest request;
  request.url = *url;
  request.userAgent = agent.isEmpty() ? QByteArray(kStandardUserAgent) : agent;
  // Each request takes a fresh copy of the current proxy values, so a change applies from the next
  // request.
  request.proxy = ProxyForRequest(CurrentProxySettings(), connectionValue);
  request.silenceLimitSeconds = kDocumentSilenceSeconds;
  return request;
}

bool IsAcceptedStatus(int status) { return status == 200 || status == 206; }

}  // namespace service
