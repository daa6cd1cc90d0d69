#pragma once

#include <string>
#include <vector>

namespace media {

// `-add FILE [OUT]`: FILE remuxed to MP4 into OUT (FILE itself when OUT is missing or the same).
// `-cat A -cat B ... OUT [-new]`: the inputs joined into OUT, which is always written anew.
struct Mp4BoxArgs {
  std::vector<std::string> inputs;
  std::string output;
};

// Parses the arguments after the program name; throws MediaError naming what is wrong.
Mp4BoxArgs ParseMp4BoxArgs(const std::vector<std::string>& args);

}  // namespace media
