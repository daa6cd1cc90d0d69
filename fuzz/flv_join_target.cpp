// The FLV joiner's tag reader on any two files: the join ends with a joined file or an error, and
// its timestamps never overflow (UBSan watches the arithmetic). The first byte says where the
// input is cut into the two files.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stop_token>
#include <string>
#include <vector>

#include "flv_join.h"
#include "progress.h"

namespace {

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!file) std::abort();
}

const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/flv_join_fuzz.XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    return std::string(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t rest = size - 1;
  const size_t cut = rest * data[0] / 255;
  const std::vector<std::string> inputs{Folder() + "/a.flv", Folder() + "/b.flv"};
  WriteFile(inputs[0], data + 1, cut);
  WriteFile(inputs[1], data + 1 + cut, rest - cut);
  media::Progress progress(inputs, [](int) {}, std::stop_token{});
  try {
    media::JoinFlvTags(inputs, Folder() + "/joined.flv", progress);
  } catch (const std::exception&) {
    // A damaged input is refused: that is an answer too.
  }
  return 0;
}
