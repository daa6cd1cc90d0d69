#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

// AES-wrapped values and files of the sites, and the segments of encrypted HLS playlists.
namespace engine {

// Key sizes: the key text is cut or padded with zero bytes to 16, 24 or 32 bytes.
enum class AesKeyKind { Aes128 = 0, Aes192 = 1, Aes256 = 2 };

struct AesError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every pair of characters, read as hexadecimal, becomes one byte.
QByteArray HexToBytes(const QByteArray& text);

// ECB without an initialisation vector. The input must be whole blocks ("Invalid buffer size for
// decryption" otherwise). The last block is dropped whole when its final byte n is 0, or when n is
// at most 16 and its last n bytes all equal n. Both throw AesError.
QByteArray AesDecryptText(const QByteArray& hexText, const QByteArray& key, AesKeyKind kind);
// The whole input file decrypted into `outPath`, created anew, at its decrypted length.
void AesDecryptFile(const QString& inPath, const QString& outPath, const QByteArray& key,
                    AesKeyKind kind);

// A segment of a standard encrypted HLS playlist: AES-128-CBC with PKCS#7 padding. Nothing when
// the key or the initialisation vector is not 16 bytes or the padding is wrong.
std::optional<QByteArray> DecryptHlsSegment(const QByteArray& data, const QByteArray& key,
                                            const QByteArray& iv);

}  // namespace engine
