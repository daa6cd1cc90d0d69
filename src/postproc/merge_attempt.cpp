// One attempt at joining a group, as a batch that runs a joiner over the segment files.
#include "postproc/merge_attempt.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cmath>
#include <limits>

#include "engine/transfer/container_magic.h"
#include "platform/batch_file.h"
#include "platform/command_line.h"
#include "platform/locale_codepage.h"
#include "platform/replace_file.h"
#include "postproc/media_duration.h"
#include "postproc/batch_lock.h"
#include "postproc/merge_names.h"
#include "tasks/file_base.h"

namespace postproc {
namespace {

constexpr int kLargestPairNumber = 999999;
constexpr double kLeastShareOfInputs = 0.7;

bool UsesSafeNames(const MergeSetup& setup, Attempt attempt) {
  return attempt == Attempt::Second || setup.localeId != platform::kLocaleSimplifiedChinese;
}

QString CodePageLine(int localeId) {
  const bool traditional = localeId == 1028 || localeId == 3076 || localeId == 4100;
  return traditional ? QStringLiteral("chcp 950") : QStringLiteral("chcp 936");
}

QString ExtOf(const tasks::Rmusic& task) { return QString::fromLatin1(task.Ext.get()); }

// A task's segment file as it is now: under its own name or, where an interrupted attempt left
// it so, under its safe name; empty when there is none.
QString SegmentFileOf(const tasks::Rmusic& task, const QString& album) {
  const QString ownBase = tasks::BaseNameOf(task.FileBase.get());
  for (const QString& base : {ownBase, SafeName(ownBase)})
    if (QFileInfo::exists(album + base + ExtOf(task))) return album + base + ExtOf(task);
  return {};
}

// How long the inputs play together, and the shortest of them; nothing when any one cannot say.
struct InputSpan {
  qint64 totalMs = 0;
  qint64 shortestMs = 0;
};
std::optional<InputSpan> SpanOf(const QStringList& inputs) {
  if (inputs.isEmpty()) return std::nullopt;
  InputSpan span{0, std::numeric_limits<qint64>::max()};
  for (const QString& input : inputs) {
    const std::optional<qint64> duration = MediaDurationMs(input);
    if (!duration) return std::nullopt;
    span.totalMs += *duration;
    span.shortestMs = std::min(span.shortestMs, *duration);
  }
  return span;
}

// Whether a merged file can stand for inputs of `totalSize` bytes: it opens as a container, holds
// more than 70 % of their bytes and, where their lengths are known, plays as long as all of them
// but half the shortest (one left out would take at least that).
bool HoldsInputs(const QString& merged, qint64 totalSize, const std::optional<InputSpan>& span) {
  QFile file(merged);
  if (!file.open(QIODevice::ReadOnly)) return false;
  if (engine::ContainerOfHead(file.read(engine::kHeadLength)).isEmpty()) return false;
  const qint64 least = std::llround(static_cast<double>(totalSize) * kLeastShareOfInputs);
  if (totalSize <= 0 || file.size() <= least) return false;
  if (!span) return true;
  const std::optional<qint64> joined = MediaDurationMs(merged);
  return joined && *joined >= span->totalMs - span->shortestMs / 2;
}

// What the pass over the group's tasks gathered.
struct Inputs {
  QString finalName;
  QString batchOutputName;
  QString subtitleName;
  QStringList inputs;
  int taskCount = 0;
  qint64 totalSize = 0;
  qint64 firstSize = 0;
};

}  // namespace

std::optional<QStringList> JoinerBatch(const MergeSetup& setup, const QString& extension,
                                       const QString& outputPath, const QStringList& inputs,
                                       qint64 firstSize, bool codePageLine, QString* refusal) {
  const int pairNumber = static_cast<int>(QRandomGenerator::global()->bounded(kLargestPairNumber + 1));
  const bool mp4 = extension == ".mp4";
  const QString joiner = mp4 ? QStringLiteral("mp4join.exe") : QStringLiteral("flvjoin.exe");
  const QByteArray digest =
      JoinerDigest(firstSize, pairNumber, mp4 ? setup.mp4joinSalt : setup.flvjoinSalt);
  platform::CommandLine line(setup.toolFolder + joiner);
  line.Text("  ").Arg(outputPath).Text("  ");
  for (const QString& input : inputs) line.Text(" ").Arg(input).Text("  ");
  line.Text(" -r " + QString::number(pairNumber) + " -d " + QString::fromLatin1(digest));
  if (!line.Line()) {
    if (refusal) *refusal = line.Refusal();
    return std::nullopt;
  }
  QStringList batch;
  if (codePageLine) batch << CodePageLine(setup.localeId);
  return batch << *line.Line();
}

QString MergeFolder(const MergeSetup& setup, Attempt attempt) {
  const bool chinese = setup.localeId == platform::kLocaleSimplifiedChinese;
  return setup.albumFolder +
         (attempt == Attempt::First && chinese ? QStringLiteral("合并/") : QStringLiteral("Merge/"));
}

bool RunMergeAttempt(const Group& group, Attempt attempt, const MergeSetup& setup,
                     const MergeWindow& window, MergeFlags& flags) {
  const QString mergeFolder = MergeFolder(setup, attempt);
  const bool safeNames = UsesSafeNames(setup, attempt);
  const QString& album = setup.albumFolder;
  const auto log = [&window](const QString& text, int level) {
    if (window.log) window.log(text, level);
  };
  // Seen before any segment takes its safe name, so none is left under it.
  QString mergedBefore;
  for (const tasks::Rmusic* task : group) {
    const QString path = mergeFolder + MergeName(tasks::BaseNameOf(task->FileBase.get())) + ExtOf(*task);
    if (QFileInfo::exists(path)) {
      mergedBefore = path;
      break;
    }
  }
  qint64 presentSize = 0;
  QStringList present;
  QStringList missing;
  for (const tasks::Rmusic* task : group) {
    if (!IsJoinedExtension(ExtOf(*task))) continue;
    const QString file = SegmentFileOf(*task, album);
    if (file.isEmpty()) {
      missing << tasks::BaseNameOf(task->FileBase.get()) + ExtOf(*task);
    } else {
      present << file;
      presentSize += QFileInfo(file).size();
    }
  }
  // A merged file counts only while it holds what the segments hold now: a stale or broken one
  // would have them deleted. Once they are gone it is the only copy and stays.
  if (!mergedBefore.isEmpty()) {
    if (presentSize == 0 || HoldsInputs(mergedBefore, presentSize, SpanOf(present))) return true;
    log(QStringLiteral("合并文件与现有分段不符,重新合并: ") + mergedBefore, 2);
  }
  if (!missing.isEmpty()) {
    log(QStringLiteral("分段文件缺失,暂不合并: ") + missing.join(QStringLiteral(", ")), 1);
    return false;
  }
  Inputs in;
  for (const tasks::Rmusic* task : group) {
    const QString ext = ExtOf(*task);
    const QString ownBase = tasks::BaseNameOf(task->FileBase.get());
    QString base = ownBase;
    if (safeNames) {
      // A segment left under its safe name by an interrupted attempt is found this way too.
      const QString safe = SafeName(ownBase);
      if (QFileInfo::exists(album + base + ext)) QFile::rename(album + base + ext, album + safe + ext);
      base = safe;
    }
    ++in.taskCount;
    if (!IsJoinedExtension(ext)) continue;
    const QString input = album + base + ext;
    if (QFileInfo::exists(input)) {
      const qint64 size = QFileInfo(input).size();
      in.inputs << input;
      in.totalSize += size;
      if (in.firstSize == 0) in.firstSize = size;
    }
    if (in.batchOutputName.isEmpty()) in.batchOutputName = MergeName(base) + ext;
    if (in.finalName.isEmpty()) {
      in.finalName = MergeName(ownBase) + ext;
      in.subtitleName = MergeName(ownBase) + QStringLiteral(".srt");
    }
  }

  if (in.inputs.isEmpty()) in.taskCount = 0;
  // Read now: after the join the segments may be back under their own names.
  const std::optional<InputSpan> span = SpanOf(in.inputs);
  const QString lastExt = group.isEmpty() ? QString() : ExtOf(*group.last());
  QString refusal;
  const std::optional<QStringList> batch =
      JoinerBatch(setup, lastExt, mergeFolder + in.batchOutputName, in.inputs, in.firstSize,
                  attempt == Attempt::First, &refusal);
  if (!batch) log(refusal, 1);

  if (window.showStatus) window.showStatus(QStringLiteral("正在自动合并......") + in.batchOutputName);
  flags.batchRunning = true;
  if (in.taskCount > 1 && batch) {
    QDir().mkpath(mergeFolder);
    const QString batchPath = setup.toolFolder + QStringLiteral("tbing.bat");
    if (const std::optional<QStringList> commands = WriteBatchForRun(batchPath, *batch);
        commands && (!mergedBefore.isEmpty() || !QFileInfo::exists(mergeFolder + in.batchOutputName))) {
      const qint64 limitMs = setup.joinerLimitMs + in.totalSize / 1024;
      QElapsedTimer running;
      running.start();
      bool overran = false;
      platform::RunBatchCommandsUntilCancelled(*commands, [&] {
        overran = overran || running.elapsed() > limitMs;
        return overran;
      });
      if (overran) log(QStringLiteral("合并程序超时未结束,已终止: ") + in.batchOutputName, 1);
    }
  }
  if (window.showStatus) window.showStatus({});
  flags.batchRunning = false;

  if (safeNames) {
    for (const tasks::Rmusic* task : group) {
      if (task->Title.get().isEmpty() && task->SourceName.get().isEmpty()) continue;
      const QString ext = ExtOf(*task);
      const QString ownBase = tasks::BaseNameOf(task->FileBase.get());
      const QString safe = album + SafeName(ownBase) + ext;
      if (QFileInfo::exists(safe)) QFile::rename(safe, album + ownBase + ext);
    }
    if (QFileInfo::exists(mergeFolder + in.batchOutputName))
      platform::ReplaceFile(mergeFolder + in.batchOutputName, mergeFolder + in.finalName);
  }

  const QString merged = mergeFolder + in.finalName;
  if (in.finalName.isEmpty() || !QFileInfo::exists(merged)) return false;
  if (!HoldsInputs(merged, in.totalSize, span)) {
    // Left in place it would count as merged on the next pass, and the sources would go. Without
    // inputs to compare with, it may be the only copy: it stays.
    if (in.totalSize > 0) QFile::remove(merged);
    return false;
  }

  const QString subtitle = album + in.subtitleName;
  if (QFileInfo::exists(subtitle)) {
    QFile::remove(mergeFolder + in.subtitleName);
    QFile::copy(subtitle, mergeFolder + in.subtitleName);
    if (flags.deleteSources) QFile::remove(subtitle);
  }
  return true;
}

}  // namespace postproc
