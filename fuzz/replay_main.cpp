// Feeds every file of the given corpus folders to the fuzz target once, so the committed seeds
// run as an ordinary test under the sanitizers of the normal build.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  std::set<std::filesystem::path> inputs;  // in name order, so a failure repeats the same way
  for (int i = 1; i < argc; ++i)
    for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
      if (entry.is_regular_file()) inputs.insert(entry.path());
  if (inputs.empty()) {
    std::cerr << "no seeds to replay\n";
    return 1;
  }
  for (const std::filesystem::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    std::cout << input.filename().string() << std::endl;  // names the input a sanitizer stops on
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  return 0;
}
