#include "join_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>

#include "concatenate.h"
#include "flv_join.h"
#include "media_error.h"
#include "progress.h"
#include "temp_output.h"

namespace media {

namespace {

// An empty file holds no packets, so it adds nothing; the joiners' digest rule already passes over
// empty inputs. A missing file stays in so that opening it reports it.
std::vector<std::string> WithoutEmptyFiles(const std::vector<std::string>& inputs) {
  std::vector<std::string> kept;
  for (const std::string& input : inputs) {
    std::error_code error;
    if (std::filesystem::file_size(input, error) != 0 || error) kept.push_back(input);
  }
  return kept;
}

}  // namespace

void JoinFiles(const std::vector<std::string>& inputs, const std::string& outputPath,
               const char* formatName, const std::string& tempSuffix) {
  JoinFiles(inputs, outputPath, formatName, tempSuffix, PrintPercent(stdout), {});
}

void JoinFiles(const std::vector<std::string>& inputs, const std::string& outputPath,
               const char* formatName, const std::string& tempSuffix,
               const Progress::Listener& listener, std::stop_token stop) {
  const std::vector<std::string> kept = WithoutEmptyFiles(inputs);
  if (kept.empty()) throw MediaError("nothing to join: every input is empty");
  Progress progress(kept, listener, std::move(stop));
  TempOutput temp(outputPath, tempSuffix);
  // FLV into FLV is a plain tag copy; anything else (MP4 inputs, FLV into MP4) goes through
  // libavformat.
  if (std::string_view(formatName) == "flv" && std::all_of(kept.begin(), kept.end(), IsFlvFile))
    JoinFlvTags(kept, temp.path(), progress);
  else
    Concatenate(kept, temp.path(), formatName, progress);
  temp.Commit();
  progress.Done();
}

}  // namespace media
