#pragma once

#include <QByteArray>
#include <QString>

// The subtitle file beside a finished segment.
namespace engine {

// The target's folder, its file name without the extension's four characters and every "-0001",
// and ".srt": "Film-0001.flv" gives "Film.srt".
QString SubtitlePath(const QString& targetPath);

// Fetches `subtitleAddress` beside the finished `targetPath` (up to four attempts). With the
// media-info tool in the tool folder (copied there from the installation when only it has one),
// a second fetch runs on a thread of its own. Errors are ignored.
void FetchSubtitles(const QString& targetPath, const QByteArray& subtitleAddress,
                    const QString& toolFolder, const QString& installFolder);

}  // namespace engine
