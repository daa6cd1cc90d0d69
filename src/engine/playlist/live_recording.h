#pragma once

#include <QByteArray>
#include <QString>

// Recordings of live streams: every pause or end of a recording leaves a file of its own.
namespace engine {

// The target without its extension, "_", the first number from 1 up to 10,000 that no file
// takes, and `extension`; empty when every number is taken.
QString NumberedRecordingPath(const QString& targetPath, const QByteArray& extension);

// Moves the recording (the temporary file, else a target that a clean end left) to the target's
// numbered name; the saved path, or empty when there was nothing to save or it could not be moved.
QString SaveRecording(const QString& tempPath, const QString& targetPath,
                      const QByteArray& extension);

// Rewrites the file in place with the remux tool of the tool folder, when it is there.
void RemuxWithMp4box(const QString& toolFolder, const QString& path);

}  // namespace engine
