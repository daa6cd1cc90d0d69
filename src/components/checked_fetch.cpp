/*
 * Downloads programs under a temporary name and moves them into place only when their MD5 matches
 * a given digest, trying twice before giving up. FetchMissingJoiners applies this to each of the
 * two joiners that is missing from the tool folder.
 */
#include "components/checked_fetch.h"

#include <QFile>
#include <QFileInfo>

#include "platform/md5.h"
#include "platform/replace_file.h"
#include "service/fetch.h"

namespace components {
namespace {

constexpr int kFetches = 2;

QByteArray DigestOf(const QString& path) {
  QFile file(path);
  // An unreadable file gives an empty digest, which never matches, because an empty expected
  // digest returns earlier.
  return file.open(QIODevice::ReadOnly) ? platform::Md5Hex(file.readAll()) : QByteArray();
}

}  // namespace

bool FetchCheckedProgram(const QString& address, const QString& path, const QString& expectedMd5) {
  // Compared in lower case without surrounding spaces, so an upper-case listed digest still
  // matches.
  const QByteArray expected = expectedMd5.trimmed().toLower().toLatin1();
  if (expected.isEmpty()) return QFileInfo::exists(path);
  // Under its own name only once checked: nothing may run it before.
  const QString unchecked = path + QStringLiteral(".part");
  for (int fetch = 0; fetch < kFetches; ++fetch) {
    service::FetchToFileQuiet(address, unchecked);
    if (DigestOf(unchecked) == expected) {
      // When the move fails the loop ends and the checked copy is deleted below.
      if (!platform::ReplaceFile(unchecked, path)) break;
      QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
      return true;
    }
  }
  QFile::remove(unchecked);
  return false;
}

void FetchMissingJoiners(const QString& updateBase, const QString& toolFolder,
                         const JoinerDigests& expected) {
  const std::pair<const char*, QString> joiners[] = {{"flvjoin.exe", expected.flvjoin},
                                                     {"mp4join.exe", expected.mp4join}};
  for (const auto& [name, digest] : joiners) {
    // The name is appended directly, so the tool folder must end with a separator.
    const QString path = toolFolder + QString::fromLatin1(name);
    if (QFileInfo::exists(path)) continue;
    FetchCheckedProgram(updateBase + QStringLiteral("/vemlor_update/") + QString::fromLatin1(name),
                        path, digest);
  }
}

}  // namespace components
