#pragma once

#include <QStringList>
#include <optional>

#include "postproc/merge_setup.h"

namespace postproc {

// The second attempt always uses safe names and the "Merge" folder.
enum class Attempt { First, Second };

// Joins the segment files of a group into one file in the merge folder through "tbing.bat" and a
// joiner; true when the merged file is there and plausible (more than 70 % of its inputs), or was
// there already.
bool RunMergeAttempt(const Group& group, Attempt attempt, const MergeSetup& setup,
                     const MergeWindow& window, MergeFlags& flags);

// The merge folder of an attempt.
QString MergeFolder(const MergeSetup& setup, Attempt attempt);

// The lines of "tbing.bat" that run the joiner of `extension` (".mp4": mp4join.exe, else
// flvjoin.exe) over `inputs` into `outputPath`, with a fresh pair number and its digest; "chcp"
// first when `codePageLine`. Nothing, and the reason in `refusal`, when a path cannot stay one
// argument of its line.
std::optional<QStringList> JoinerBatch(const MergeSetup& setup, const QString& extension,
                                       const QString& outputPath, const QStringList& inputs,
                                       qint64 firstSize, bool codePageLine,
                                       QString* refusal = nullptr);

}  // namespace postproc
