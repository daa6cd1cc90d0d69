#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace media {

// Lowercase hexadecimal MD5 of `text`.
std::string Md5Hex(std::string_view text);

// The digest a joiner expects: MD5 of the first size, the pair number and the joiner's salt, each
// in decimal text, run together.
std::string JoinerDigest(std::uint64_t firstSize, std::uint64_t pair, std::string_view salt);

// The size of the first input whose size is not 0; 0 when there is none. A missing file counts
// as size 0, as the caller only counts files that exist.
std::uint64_t FirstNonEmptySize(const std::vector<std::string>& inputs);

}  // namespace media
