#pragma once

#include <string>
#include <vector>

#include "progress.h"

namespace media {

// Whether the file begins with the FLV signature.
bool IsFlvFile(const std::string& path);

// Joins FLV files into one FLV file at `outputPath` by copying their tags in large blocks, without
// demuxing. The output gets one header and one onMetaData (the first input's, with the joined
// duration and size); every audio and video tag keeps its bytes, its timestamp moved so that each
// input continues where the previous ones ended (one offset for all streams of an input). Decoder
// configurations equal to the one in force and the end-of-sequence tags of all but the last input
// are left out. Memory stays the same whatever the inputs' sizes. Throws MediaError on an input
// that is not FLV or is damaged.
void JoinFlvTags(const std::vector<std::string>& inputs, const std::string& outputPath,
                 Progress& progress);

}  // namespace media
