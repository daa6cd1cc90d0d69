/*
 * Computes the values the site players send so the service can recompute and compare them. Each
 * value is the whole of, or a leading part of, a lower-case MD5 hex digest over joined strings.
 * Substituted is a plain character mapping instead.
 */
#include "site_tokens.h"

#include "lower_hex.h"

namespace maker {
namespace {

// A length past the digest's length yields the whole digest.
std::string Md5Prefix(const std::string& text, size_t length) {
  return Md5Hex(text).substr(0, length);
}

}  // namespace

YoukuTokens YoukuSidAndToken(const std::string& ep, const std::string& fileId,
                             const std::string& segmentIndex, const std::string& key) {
  const std::string sid = Md5Prefix(key + ":" + ep, 16);
  return {sid, Md5Prefix(sid + "_" + segmentIndex + ":" + fileId + ":" + key, 8)};
}

XunleiKeys XunleiKeysFor(const std::string& path, const std::string& param1,
                         const std::string& param2, const std::string& secret) {
  const std::string key = Md5Hex(secret + path + param1);
  // With no "/" in path, rfind gives npos and npos + 1 wraps to 0, so the whole path is used.
  const std::string keya = Md5Prefix(key + path.substr(path.rfind('/') + 1), 16);
  return {key, keya, Md5Prefix(keya + param2, 16)};
}

XunleiParams XunleiParamsFor(const std::string& name) {
  return {Md5Prefix(name, 8), Md5Prefix("2" + name, 8)};
}

std::string Substituted(const std::string& text, const std::string& from, const std::string& to) {
  if (from.size() != to.size()) return text;
  std::string out = text;
  for (char& c : out)
    if (const size_t at = from.find(c); at != std::string::npos) c = to[at];
  return out;
}

std::string BaofengPlainKey(const std::string& name) { return Md5Prefix(name, 12); }

std::string AikechenToken(const std::string& path, const std::string& time,
                          const std::string& signingValue) {
  return Md5Prefix(signingValue + path + time, 16);
}

std::string Cto51Signature(const std::string& lessonId, const std::string& signingValue) {
  return Md5Hex(lessonId + ":" + signingValue);
}

}  // namespace maker
