/*
 * Turns an mp4box-style command line into inputs and one output: a leading -add takes one file and
 * an optional destination, and anything else is read as -cat pairs plus one bare output, with -new
 * skipped wherever it appears.
 */
#include "mp4box_args.h"

#include "media_error.h"

namespace media {

namespace {

constexpr char kUsage[] = "usage: -add FILE [OUT] | -cat IN1 -cat IN2 ... OUT -new";

Mp4BoxArgs ParseAdd(const std::vector<std::string>& args) {
  if (args.size() < 2 || args.size() > 3) throw MediaError(kUsage);
  // Without OUT the input is also the output: {"-add", "a.mp4"} gives inputs {a.mp4} and output
  // a.mp4.
  return {{args[1]}, args.size() == 3 ? args[2] : args[1]};
}

}  // namespace

Mp4BoxArgs ParseMp4BoxArgs(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "-add") return ParseAdd(args);
  Mp4BoxArgs parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-new") continue;
    if (args[i] == "-cat") {
      if (i + 1 == args.size()) throw MediaError("-cat needs a file");
      parsed.inputs.push_back(args[++i]);
    } else if (args[i].starts_with('-') || !parsed.output.empty()) {
      throw MediaError("unexpected argument: " + args[i] + " (" + kUsage + ")");
    } else {
      parsed.output = args[i];
    }
  }
  if (parsed.inputs.empty() || parsed.output.empty()) throw MediaError(kUsage);
  return parsed;
}

}  // namespace media
