/*
 * Splits a joiner's arguments into output, inputs, pair number and digest, throwing MediaError at
 * the first problem found.
 */
#include "joiner_args.h"

#include <algorithm>
#include <charconv>

#include "media_error.h"

namespace media {

namespace {

std::uint64_t ParsePair(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Rejects trailing text (for "12x" `stop` points at the x) and values beyond uint64_t, which
  // from_chars reports as out of range.
  if (text.empty() || error != std::errc() || stop != end)
    throw MediaError("the pair number after -r is not a decimal number: " + text);
  return value;
}

}  // namespace

JoinerArgs ParseJoinerArgs(const std::vector<std::string>& args) {
  if (args.empty()) throw MediaError("no output file given");
  JoinerArgs parsed;
  parsed.output = args[0];
  // The first "-r" ends the inputs; with no "-r" every argument is an input, and a "-d" given
  // before "-r" is also taken as an input.
  const auto optionsStart = std::find(args.begin() + 1, args.end(), "-r");
  parsed.inputs.assign(args.begin() + 1, optionsStart);
  bool havePair = false;
  bool haveDigest = false;
  for (auto it = optionsStart; it != args.end(); ++it) {
    // Options may repeat, and a later value replaces an earlier one.
    if (*it != "-r" && *it != "-d") throw MediaError("unexpected argument: " + *it);
    if (it + 1 == args.end()) throw MediaError(*it + " needs a value");
    if (*it == "-r") {
      parsed.pair = ParsePair(*++it);
      havePair = true;
    } else {
      parsed.digest = *++it;
      haveDigest = true;
    }
  }
  if (!havePair) throw MediaError("missing pair number (-r)");
  if (!haveDigest) throw MediaError("missing digest (-d)");
  // Checked last, so a missing option is reported before a missing input.
  if (parsed.inputs.empty()) throw MediaError("no input files given");
  return parsed;
}

}  // namespace media
