#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace media {

// A joiner: checks the digest before anything else (see JoinerDigest), then joins the inputs into
// a `formatName` file. Throws MediaError; a wrong digest leaves no file.
void RunJoiner(const std::vector<std::string>& args, std::string_view salt, const char* formatName);

}  // namespace media
