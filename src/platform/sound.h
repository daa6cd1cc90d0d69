#pragma once

#include <QString>

namespace platform {

// Plays a sound file without waiting for it; a missing file or no sound device is ignored.
void PlaySound(const QString& path);

}  // namespace platform
