#pragma once

#include <openssl/evp.h>

#include <QByteArray>

namespace testing_support {

// Encrypts as the sites do, for the decryption under test: AES-128 in `cipher`'s mode, with or
// without PKCS#7 padding (without it, `plain` must be whole blocks).
inline QByteArray AesEncrypt(const EVP_CIPHER* cipher, const QByteArray& plain, const QByteArray& key,
                             const QByteArray& iv = {}, bool padding = false) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(context, cipher, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                     iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(iv.constData()));
  EVP_CIPHER_CTX_set_padding(context, padding ? 1 : 0);
  QByteArray out(plain.size() + 16, '\0');
  int written = 0;
  int last = 0;
  auto* target = reinterpret_cast<unsigned char*>(out.data());
  EVP_EncryptUpdate(context, target, &written, reinterpret_cast<const unsigned char*>(plain.constData()),
                    static_cast<int>(plain.size()));
  EVP_EncryptFinal_ex(context, target + written, &last);
  EVP_CIPHER_CTX_free(context);
  out.truncate(written + last);
  return out;
}

}  // namespace testing_support
