/*
 * Computes a joiner's expected digest: the lowercase hex MD5 of the first non-empty input's size,
 * the pair number and the salt as text.
 */
#include "joiner_digest.h"

#include <filesystem>

#include "libav.h"

namespace media {

std::string Md5Hex(std::string_view text) {
  std::uint8_t sum[16];
  av_md5_sum(sum, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t byte : sum) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

std::string JoinerDigest(std::uint64_t firstSize, std::uint64_t pair, std::string_view salt) {
  // The decimal texts run together without separators: size 1234 and pair 5 give "12345" before
  // the salt.
  return Md5Hex(std::to_string(firstSize) + std::to_string(pair) + std::string(salt));
}

std::uint64_t FirstNonEmptySize(const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(input, error);
    // A file whose size cannot be read is passed over like an empty one.
    if (!error && size != 0) return size;
  }
  return 0;
}

}  // namespace media
