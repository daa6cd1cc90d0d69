#pragma once

#include <string>
#include <vector>

namespace media {

// Joins `inputs` into `outputPath` (see Concatenate) through the temporary `outputPath` +
// `tempSuffix`, renamed over `outputPath` only when complete. Empty inputs are passed over.
// Prints progress to standard output. Throws MediaError.
void JoinFiles(const std::vector<std::string>& inputs, const std::string& outputPath,
               const char* formatName, const std::string& tempSuffix);

}  // namespace media
