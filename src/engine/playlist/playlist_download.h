#pragma once

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>

#include "engine/pages/page_fetch.h"
#include "engine/playlist/hls_playlist.h"
#include "engine/run/speed_limiter.h"
#include "engine/transfer/temp_file_lock.h"
#include "platform/http/http_client.h"
#include "tasks/rmusic.h"

// The playlist branch of a worker: an HLS playlist fetched segment by segment into the temporary
// file (resumable across pauses and runs), or a live playlist recorded until paused or ended.
namespace engine {

// What the branch reads of its worker and what it reports back.
struct PlaylistWorker {
  tasks::Rmusic& task;
  QString targetPath;   // album folder + base name + ".mp4"
  QByteArray address;   // the playlist's address
  QByteArray hlsKey;    // "m3u8" for plain segments, else the key a resolver found
  QByteArray playlist;  // the playlist text, when a resolver fetched it already
  WorkerCookies cookies;
  SpeedLimiter& limiter;
  QString toolFolder;
  std::function<bool()> stopped;
  std::function<void(const QString& text, int level)> log;
  // Takes the task's size and done counts as the finished file's and reports the completion.
  std::function<void()> markComplete;
  std::function<void()> fetchSubtitles;
};

// Where segment `segment` starts in the temporary file, noted before it goes in.
struct AppendNote {
  int segment = -1;
  qint64 startsAt = -1;
};

class PlaylistDownload {
 public:
  explicit PlaylistDownload(PlaylistWorker worker) : w_(std::move(worker)) {}

  // The whole branch; true when the task finished.
  bool Run();

 private:
  enum class SegmentResult { Fetched, Failed, Stopped, Fatal, Skipped };

  bool RunRecorded();
  bool RunLive();
  // Fetches the segments of one playlist into the temporary file; false on failure or pause.
  bool DownloadPlaylist(const QByteArray& text, const QByteArray& playlistAddress, bool live);
  // A live playlist, master playlists followed; false after six failed fetches in a row, with
  // growing pauses between them (about half a minute in all).
  bool FetchLivePlaylist(QByteArray address, QByteArray* playlist, QByteArray* finalAddress);
  // A master playlist followed to its last variant; false when no media playlist comes of it.
  bool FollowToMediaPlaylist(QByteArray* address, QByteArray* text, const QByteArray& agent,
                             const QByteArray& referer);
  bool FetchPlaylistText(const QByteArray& address, QByteArray* text, const QByteArray& agent,
                         const QByteArray& referer);
  // One segment, tried again while it fails, until a pause or too many failures in a row; a live
  // one that keeps failing has left the playlist's window and is skipped.
  SegmentResult FetchSegmentPatiently(const HlsSegment& segment, int index, qint64 count, bool live);
  SegmentResult FetchSegment(const HlsSegment& segment, int index);
  SegmentResult Download(const QByteArray& address, const QString& path, bool countProgress);
  bool KeyFor(const HlsEncryption& encryption, QByteArray* key);
  bool AppendToTemp(const QString& segmentPath);
  // Segment file n into the temporary file, where it starts noted first; false when writing fails
  // (the temporary file is cut back and segment n is fetched again).
  bool AppendSegment(int n, bool live);
  // A run killed while appending segment m left part of it, or none: the temporary file is cut
  // back to where the segment starts and the segment appended again from its file.
  bool RepairInterruptedAppend(int m);
  bool NoteAppend(const AppendNote& note);
  void RemoveAppendNote();
  // The recording under its numbered name; empty when nothing was recorded.
  QString SaveLiveRecording(bool paused);
  // Waits on the worker's clock; false when a pause came meanwhile.
  bool Wait(qint64 ms);

  QString TempPath() const { return w_.targetPath + ".bc"; }
  QString SegmentPath(int index) const { return w_.targetPath + '.' + QString::number(index); }
  // The AppendNote of the segment going in: "<segment> <offset>", fixed width.
  QString AppendNotePath() const { return TempPath() + ".at"; }
  void DeleteSegmentFiles(int index) const;

  PlaylistWorker w_;
  QSet<QByteArray> doneSegments_;       // plain segments taken (live playlists repeat them)
  QMap<QByteArray, QByteArray> keys_;   // fetched HLS keys by address
  platform::HttpClient segmentClient_;  // one for all segments: its connections are kept
  qint64 total_ = -1;
  int lastAppended_ = -1;  // the segment whose file stays until the next one is in
  QFile appendNote_;  // open while segments go in
  TempFileLock tempLock_;  // held while the temporary file is written, as the transfer holds its
};

}  // namespace engine
