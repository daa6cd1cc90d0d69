/*
 * Fetches a task's subtitle file beside its finished target with a few tries, then, when the
 * media-info tool is in the tool folder or can be copied there from the installation, starts one
 * more fetch of the same address on a detached thread; both fetches write to the same derived
 * path.
 */
#include "engine/playlist/subtitles.h"

#include <QFile>
#include <QFileInfo>
#include <thread>

#include "service/fetch.h"

namespace engine {
namespace {

constexpr int kSubtitleAttempts = 4;
constexpr char kMediaInfoTool[] = "minfo.exe";

void FetchSubtitleFile(const QString& targetPath, const QByteArray& subtitleAddress) {
  const QString path = SubtitlePath(targetPath);
  // Returns at the first fetch that succeeds; after kSubtitleAttempts failures it returns
  // silently, so no caller learns of the failure.
  for (int attempt = 0; attempt < kSubtitleAttempts; ++attempt)
    if (service::FetchToTemp(subtitleAddress, path)) return;
}

// The media-info pass: the subtitle fetch once more, on a thread that nobody waits for.
class TSendm {
 public:
  static void Start(const QString& targetPath, const QByteArray& subtitleAddress) {
    // The lambda captures both strings by value, so the detached thread never refers to the
    // caller's arguments after Start returns.
    std::thread([targetPath, subtitleAddress] { FetchSubtitleFile(targetPath, subtitleAddress); })
        .detach();
  }
};

}  // namespace

QString SubtitlePath(const QString& targetPath) {
  const QFileInfo target(targetPath);
  QString name = target.fileName();
  name.chop(4);
  name.remove(QStringLiteral("-0001"));
  return target.path() + '/' + name + ".srt";
}

void FetchSubtitles(const QString& targetPath, const QByteArray& subtitleAddress,
                    const QString& toolFolder, const QString& installFolder) {
  // Nothing runs for a target not yet on disk or for a blank address.
  if (!QFileInfo::exists(targetPath) || subtitleAddress.trimmed().isEmpty()) return;
  FetchSubtitleFile(targetPath, subtitleAddress.trimmed());
  const QString tool = toolFolder + kMediaInfoTool;
  // Copies only when the tool folder lacks the tool and the installation has it; if the copy
  // fails, the check below stays false and no second fetch starts.
  if (!QFileInfo::exists(tool) && QFileInfo::exists(installFolder + kMediaInfoTool))
    QFile::copy(installFolder + kMediaInfoTool, tool);
  if (QFileInfo::exists(tool)) TSendm::Start(targetPath, subtitleAddress.trimmed());
}

}  // namespace engine
