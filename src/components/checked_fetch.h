#pragma once

#include <QString>

namespace components {

// Fetches a program that will be run into `path` and keeps it only when its MD5 is `expectedMd5`:
// a wrong file is deleted and fetched once more, then deleted for good. With no expected digest
// nothing is fetched (no downloaded code runs unchecked). True when the file is there afterwards.
bool FetchCheckedProgram(const QString& address, const QString& path, const QString& expectedMd5);

// The joiners the merge needs, each fetched from the update server when missing in the tool folder.
struct JoinerDigests {
  QString flvjoin;
  QString mp4join;
};
void FetchMissingJoiners(const QString& updateBase, const QString& toolFolder,
                         const JoinerDigests& expected);

}  // namespace components
