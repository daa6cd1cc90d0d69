#pragma once

#include <string>

#include "av_handles.h"

namespace media {

// A muxer of the named format ("flv", "mp4") writing to `path`, whatever its extension.
OutputPtr CreateOutput(const std::string& path, const char* formatName);

// Opens the file and writes the header, after the streams are added.
void StartOutput(AVFormatContext& output, const std::string& path);

// Writes the trailer and closes the file, so late write errors (a full disk) are reported.
void FinishOutput(AVFormatContext& output, const std::string& path);

}  // namespace media
