#pragma once

#include <QByteArray>

namespace engine {

class DownloadRun;

// The renewals some sites need before a list entry is used: a fresh key in the address, or the
// parsing service's renewal request in place of an expired address.
void RenewForSite(DownloadRun& run);

// The expiry probe: a HEAD that gets no answer or 404.
bool HasExpired(DownloadRun& run, const QByteArray& address);

}  // namespace engine
