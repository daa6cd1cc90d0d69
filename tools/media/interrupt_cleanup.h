#pragma once

#include <string>

namespace media {

// Removes the file being written when the tool is interrupted (SIGINT, SIGTERM, SIGHUP), so a
// cancelled run leaves no partial file behind. One file at a time.
void InstallInterruptCleanup();
void ArmInterruptCleanup(const std::string& path);
void DisarmInterruptCleanup();

}  // namespace media
