#pragma once

#include <string>

// The values the sites' players compute before they ask for media, as the service checks them.
// "md5hex" is the lower-case hexadecimal MD5 digest, "+" joins texts.
namespace maker {

struct YoukuTokens {
  std::string sid;    // first 16 of md5hex(key + ":" + ep)
  std::string token;  // first 8 of md5hex(sid + "_" + segmentIndex + ":" + fileId + ":" + key)
};
YoukuTokens YoukuSidAndToken(const std::string& ep, const std::string& fileId,
                             const std::string& segmentIndex, const std::string& key);

struct XunleiKeys {
  std::string key;   // md5hex(secret + path + param1)
  std::string keya;  // first 16 of md5hex(key + the path's part after its last "/")
  std::string keyb;  // first 16 of md5hex(keya + param2)
};
XunleiKeys XunleiKeysFor(const std::string& path, const std::string& param1,
                         const std::string& param2, const std::string& secret);

// What the service hands out for a Xunlei file: first 8 of md5hex(name) and of md5hex("2" + name).
struct XunleiParams {
  std::string param1;
  std::string param2;
};
XunleiParams XunleiParamsFor(const std::string& name);

// Every character of `text` found in `from` becomes the one at the same place in `to`; the others
// stay. Alphabets of different lengths change nothing.
std::string Substituted(const std::string& text, const std::string& from, const std::string& to);

// The Baofeng key a file's address needs: first 12 of md5hex(name).
std::string BaofengPlainKey(const std::string& name);

// first 16 of md5hex(signingValue + path + time)
std::string AikechenToken(const std::string& path, const std::string& time,
                          const std::string& signingValue);

// md5hex(lessonId + ":" + signingValue)
std::string Cto51Signature(const std::string& lessonId, const std::string& signingValue);

}  // namespace maker
