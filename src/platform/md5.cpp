/*
 * Hashes a byte array with OpenSSL's one-shot EVP digest and returns the digest as hexadecimal
 * text.
 */
#include "platform/md5.h"

#include <openssl/evp.h>

namespace platform {

QByteArray Md5Hex(const QByteArray& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A failed digest yields an empty array.
  if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), digest, &length, EVP_md5(),
                 nullptr) != 1)
    return {};
  return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex();
}

}  // namespace platform
