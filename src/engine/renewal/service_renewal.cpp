/*
 * Signs a renewal base: the trimmed text after its first "keyUrl=", or nothing when that is
 * absent, follows the salt into the MD5 sent as fsn.
 */
#include "engine/renewal/service_renewal.h"

#include "platform/md5.h"

namespace engine {

QByteArray ServiceRenewalRequest(const QByteArray& renewBase, const QByteArray& salt) {
  static const QByteArray kKeyParameter = "keyUrl=";
  const qsizetype at = renewBase.indexOf(kKeyParameter);
  const QByteArray keyUrl =
      at < 0 ? QByteArray() : renewBase.mid(at + kKeyParameter.size()).trimmed();
  return renewBase + "&fsn=" + platform::Md5Hex(salt + keyUrl);
}

}  // namespace engine
