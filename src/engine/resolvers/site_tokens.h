#pragma once

#include <QByteArray>

// The values some sites compute in their players before they hand out a media address. Each
// function is one site's scheme; the site's secret comes from deploy.ini.
// "md5hex" is the lower-case hexadecimal MD5 digest of its argument, "+" joins texts.
namespace engine::resolvers {

struct YoukuTokens {
  QByteArray sid;
  QByteArray token;
};
// sid   = first 16 characters of md5hex(key + ":" + ep)
// token = first 8 characters of md5hex(sid + "_" + segmentIndex + ":" + fileId + ":" + key)
// where segmentIndex is the two-digit index of the segment (from "00").
YoukuTokens YoukuSidAndToken(const QByteArray& ep, const QByteArray& fileId,
                             const QByteArray& segmentIndex, const QByteArray& key);

struct XunleiKeys {
  QByteArray key;
  QByteArray keya;
  QByteArray keyb;
};
// key  = md5hex(secret + path + param1)
// keya = first 16 characters of md5hex(key + fileName), fileName being the path after its last "/"
// keyb = first 16 characters of md5hex(keya + param2)
XunleiKeys XunleiKeysFor(const QByteArray& path, const QByteArray& param1,
                         const QByteArray& param2, const QByteArray& secret);

// Every character of `key` found in `from` becomes the character at the same place in `to`;
// the others stay. Two alphabets of different lengths change nothing.
QByteArray BaofengKey(const QByteArray& key, const QByteArray& from, const QByteArray& to);

// first 16 characters of md5hex(signingValue + path + time)
QByteArray AikechenToken(const QByteArray& path, const QByteArray& time,
                         const QByteArray& signingValue);

// md5hex(lessonId + ":" + signingValue)
QByteArray Cto51Signature(const QByteArray& lessonId, const QByteArray& signingValue);

}  // namespace engine::resolvers
