#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "progress.h"

namespace media {

// Joins `inputs` into `outputPath` (see Concatenate) through the temporary `outputPath` +
// `tempSuffix`, renamed over `outputPath` only when complete. Empty inputs are passed over.
// Prints progress to standard output. Throws MediaError.
void JoinFiles(const std::vector<std::string>& inputs, const std::string& outputPath,
               const char* formatName, const std::string& tempSuffix);

// As above, with progress going to `listener`. A stop requested through `stop` ends the join at
// its next progress report with JoinCancelled, the temporary removed.
void JoinFiles(const std::vector<std::string>& inputs, const std::string& outputPath,
               const char* formatName, const std::string& tempSuffix,
               const Progress::Listener& listener, std::stop_token stop);

}  // namespace media
