/*
 * Parses a joiner's arguments, checks the -d digest against one computed from the first non-empty
 * input's size, the pair number and the salt, and only then joins through a ".part" temporary.
 */
#include "joiner.h"

#include "join_files.h"
#include "joiner_args.h"
#include "joiner_digest.h"
#include "media_error.h"

namespace media {

void RunJoiner(const std::vector<std::string>& args, std::string_view salt,
               const char* formatName) {
  const JoinerArgs parsed = ParseJoinerArgs(args);
  if (parsed.digest != JoinerDigest(FirstNonEmptySize(parsed.inputs), parsed.pair, salt))
    throw MediaError("wrong digest (-d), nothing joined");
  JoinFiles(parsed.inputs, parsed.output, formatName, ".part");
}

}  // namespace media
