/*
 * Naming rules shared by both merge paths: which segment extensions get joined, the merged name
 * taken from the first segment's, the ASCII safe name used inside batches, and the digest a joiner
 * checks.
 */
#include "postproc/merge_names.h"

#include "platform/base64_line.h"
#include "platform/md5.h"
#include "platform/name_fit.h"
#include "tasks/file_base.h"

namespace postproc {

bool IsJoinedExtension(const QString& ext) {
  return ext == ".flv" || ext == ".mp4" || ext == ".m4v" || ext == ".f4v";
}

// Example: "clip-0001" becomes "clip", and "a-0001b-0001" becomes "ab".
QString MergeName(const QString& name) { return QString(name).remove(QStringLiteral("-0001")); }

QString SafeName(const QString& baseName) {
  const QString name = platform::Base64Name(baseName);
  // The byte budget leaves tasks::kEndingRoom below the name limit.
  return platform::FitName(name, platform::kMaxNameBytes - tasks::kEndingRoom, name.size());
}

QByteArray JoinerDigest(qint64 firstSize, int pairNumber, const QByteArray& salt) {
  return platform::Md5Hex(QByteArray::number(firstSize) + QByteArray::number(pairNumber) + salt);
}

}  // namespace postproc
