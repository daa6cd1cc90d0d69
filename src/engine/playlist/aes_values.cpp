/*
 * Decrypts with OpenSSL's EVP interface through one helper, Decrypt: ECB with padding off for site
 * values and files, whose last block DecryptEcb judges by its own rule, and AES-128-CBC with
 * PKCS#7 checked by OpenSSL for HLS segments. The ECB paths throw AesError on any failure; the
 * segment path returns nothing instead.
 */
#include "engine/playlist/aes_values.h"

#include <openssl/evp.h>

#include <QFile>
#include <memory>

namespace engine {
namespace {

constexpr int kBlock = 16;
// Files decrypted here are playlist segments, seconds of video each; a larger one is no segment.
constexpr qint64 kLargestFile = 512LL * 1024 * 1024;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A character that is not hexadecimal reads as 0 rather than failing.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

const EVP_CIPHER* EcbCipher(AesKeyKind kind) {
  switch (kind) {
    case AesKeyKind::Aes192:
      return EVP_aes_192_ecb();
    case AesKeyKind::Aes256:
      return EVP_aes_256_ecb();
    case AesKeyKind::Aes128:
      break;
  }
  // Aes128 and any value outside the enum get the 128-bit cipher.
  return EVP_aes_128_ecb();
}

// Runs the cipher over whole blocks; `padding` lets OpenSSL check and strip PKCS#7.
std::optional<QByteArray> Decrypt(const EVP_CIPHER* cipher, const QByteArray& key,
                                  const QByteArray& iv, const QByteArray& data, bool padding) {
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!context ||
      EVP_DecryptInit_ex(context.get(), cipher, nullptr,
                         reinterpret_cast<const unsigned char*>(key.constData()),
                         iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(iv.constData())) != 1)
    return std::nullopt;
  EVP_CIPHER_CTX_set_padding(context.get(), padding ? 1 : 0);
  // Room for one block beyond the input, since update and final together may write that much.
  QByteArray out(data.size() + kBlock, Qt::Uninitialized);
  int written = 0;
  int last = 0;
  auto* target = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_DecryptUpdate(context.get(), target, &written,
                        reinterpret_cast<const unsigned char*>(data.constData()),
                        static_cast<int>(data.size())) != 1 ||
      EVP_DecryptFinal_ex(context.get(), target + written, &last) != 1)
    return std::nullopt;
  out.truncate(written + last);
  return out;
}

QByteArray DecryptEcb(const QByteArray& data, const QByteArray& keyText, AesKeyKind kind) {
  if (data.size() % kBlock != 0) throw AesError("Invalid buffer size for decryption");
  // The key text is cut or zero-padded to the cipher's length: a 5-byte key for Aes128 gets 11
  // zero bytes.
  const int keyLength = kind == AesKeyKind::Aes256 ? 32 : kind == AesKeyKind::Aes192 ? 24 : 16;
  QByteArray key = keyText.left(keyLength);
  key.append(keyLength - key.size(), '\0');
  std::optional<QByteArray> plain = Decrypt(EcbCipher(kind), key, {}, data, false);
  if (!plain) throw AesError("AES decryption failed");
  if (plain->size() >= kBlock) {
    const auto n = static_cast<unsigned char>(plain->back());
    bool dropLast = n == 0;
    // The whole 16-byte block is dropped, not just n bytes: a last block ending in three 0x03
    // bytes is removed entire. Empty input stays empty.
    if (!dropLast && n <= kBlock) {
      dropLast = true;
      for (int i = 1; i <= n; ++i)
        if (static_cast<unsigned char>((*plain)[plain->size() - i]) != n) dropLast = false;
    }
    if (dropLast) plain->chop(kBlock);
  }
  return *plain;
}

}  // namespace

QByteArray HexToBytes(const QByteArray& text) {
  QByteArray bytes;
  bytes.reserve(text.size() / 2);
  // A trailing odd character is ignored: "0a1" gives the single byte 0x0a.
  for (qsizetype i = 0; i + 1 < text.size(); i += 2)
    bytes.append(static_cast<char>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1])));
  return bytes;
}

QByteArray AesDecryptText(const QByteArray& hexText, const QByteArray& key, AesKeyKind kind) {
  return DecryptEcb(HexToBytes(hexText), key, kind);
}

void AesDecryptFile(const QString& inPath, const QString& outPath, const QByteArray& key,
                    AesKeyKind kind) {
  QFile in(inPath);
  if (!in.open(QIODevice::ReadOnly)) throw AesError("cannot read " + inPath.toStdString());
  // The size is checked before readAll, so an oversized file is never loaded.
  if (in.size() > kLargestFile) throw AesError("too large to decrypt: " + inPath.toStdString());
  const QByteArray plain = DecryptEcb(in.readAll(), key, kind);
  QFile out(outPath);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(plain) != plain.size())
    throw AesError("cannot write " + outPath.toStdString());
}

std::optional<QByteArray> DecryptHlsSegment(const QByteArray& data, const QByteArray& key,
                                            const QByteArray& iv) {
  // Checked here because the CBC cipher reads 16 bytes of key and of vector whatever their actual
  // size.
  if (key.size() != kBlock || iv.size() != kBlock || data.size() % kBlock != 0) return std::nullopt;
  return Decrypt(EVP_aes_128_cbc(), key, iv, data, true);
}

}  // namespace engine
