#pragma once

#include <string>

#include "av_handles.h"

namespace media {

// Opens a media file and reads its stream parameters; throws MediaError when it is not media.
InputPtr OpenInput(const std::string& path);

}  // namespace media
