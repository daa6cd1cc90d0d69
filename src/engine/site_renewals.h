#pragma once

namespace engine {

class DownloadRun;

// The renewals some sites need before a list entry is used: a fresh key in the address, or the
// parsing service's renewal request in place of an expired address.
void RenewForSite(DownloadRun& run);

}  // namespace engine
