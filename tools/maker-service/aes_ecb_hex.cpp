/*
 * Encrypts text with AES-128-ECB through OpenSSL's EVP calls and returns the ciphertext as
 * lower-case hex. It gives nothing when the key is not 16 bytes or when any EVP step fails. The
 * context is freed on every path by its unique_ptr.
 */
#include "aes_ecb_hex.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "lower_hex.h"

namespace maker {

std::optional<std::string> AesEcbHex(const std::string& plain, const std::string& key) {
  constexpr size_t kBlock = 16;
  if (key.size() != kBlock) return std::nullopt;
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
      EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  // EVP's default PKCS#7 padding adds 1 to 16 bytes, so one extra block is enough room. For
  // example, 20 bytes of text encrypt to 32.
  std::vector<unsigned char> out(plain.size() + kBlock);
  int written = 0;
  int last = 0;
  if (!context ||
      EVP_EncryptInit_ex(context.get(), EVP_aes_128_ecb(), nullptr,
                         reinterpret_cast<const unsigned char*>(key.data()), nullptr) != 1 ||
      EVP_EncryptUpdate(context.get(), out.data(), &written,
                        reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), out.data() + written, &last) != 1)
    return std::nullopt;
  // Only the bytes that Update and Final wrote are turned into hex, not the whole buffer.
  return LowerHex(out.data(), static_cast<size_t>(written + last));
}

}  // namespace maker
