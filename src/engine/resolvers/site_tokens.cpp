/*
 * Computes site tokens as pure functions of their inputs, with the site secret passed in. Most
 * take a lower-case MD5 hex digest and cut it to a fixed length; the Baofeng key is a character
 * substitution instead.
 */
#include "engine/resolvers/site_tokens.h"

#include "platform/md5.h"

namespace engine::resolvers {

YoukuTokens YoukuSidAndToken(const QByteArray& ep, const QByteArray& fileId,
                             const QByteArray& segmentIndex, const QByteArray& key) {
  YoukuTokens tokens;
  // The token hashes sid, so sid has to be computed first.
  tokens.sid = platform::Md5Hex(key + ":" + ep).left(16);
  tokens.token =
      platform::Md5Hex(tokens.sid + "_" + segmentIndex + ":" + fileId + ":" + key).left(8);
  return tokens;
}

XunleiKeys XunleiKeysFor(const QByteArray& path, const QByteArray& param1,
                         const QByteArray& param2, const QByteArray& secret) {
  XunleiKeys keys;
  keys.key = platform::Md5Hex(secret + path + param1);
  // When the path has no "/", lastIndexOf gives -1 and mid(0) takes the whole path as the file
  // name.
  keys.keya = platform::Md5Hex(keys.key + path.mid(path.lastIndexOf('/') + 1)).left(16);
  keys.keyb = platform::Md5Hex(keys.keya + param2).left(16);
  return keys;
}

QByteArray BaofengKey(const QByteArray& key, const QByteArray& from, const QByteArray& to) {
  if (from.size() != to.size()) return key;
  QByteArray decoded = key;
  for (char& c : decoded) {
    // indexOf finds the first place, so a character that appears twice in `from` always maps by
    // its first place.
    const qsizetype at = from.indexOf(c);
    if (at >= 0) c = to[at];
  }
  return decoded;
}

QByteArray AikechenToken(const QByteArray& path, const QByteArray& time,
                         const QByteArray& signingValue) {
  return platform::Md5Hex(signingValue + path + time).left(16);
}

QByteArray Cto51Signature(const QByteArray& lessonId, const QByteArray& signingValue) {
  return platform::Md5Hex(lessonId + ":" + signingValue);
}

}  // namespace engine::resolvers
