#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media {

// `<joiner> OUT IN1 [IN2 ...] -r PAIR -d DIGEST`: the inputs are every argument between OUT and
// the first "-r".
struct JoinerArgs {
  std::string output;
  std::vector<std::string> inputs;
  std::uint64_t pair = 0;
  std::string digest;
};

// Parses the arguments after the program name; throws MediaError naming what is wrong.
JoinerArgs ParseJoinerArgs(const std::vector<std::string>& args);

}  // namespace media
