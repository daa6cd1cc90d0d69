#pragma once

#include <string>
#include <vector>

#include "progress.h"

namespace media {

// Joins `inputs` into one `formatName` file ("flv", "mp4") at `outputPath` by stream copy, packet
// by packet, so memory does not grow with the inputs. The first input decides the streams; the
// timestamps of each input continue where the previous ones ended. Throws MediaError.
void Concatenate(const std::vector<std::string>& inputs, const std::string& outputPath,
                 const char* formatName, Progress& progress);

}  // namespace media
