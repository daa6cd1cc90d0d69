#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "engine/playlist/hls_playlist.h"
#include "engine/playlist/playlist_worker.h"
#include "engine/playlist/segment_fetcher.h"
#include "engine/transfer/temp_file_lock.h"

// The playlist branch of a worker: an HLS playlist fetched segment by segment into the temporary
// file (resumable across pauses and runs), or a live playlist recorded until paused or ended.
namespace engine {

// Where segment `segment` starts in the temporary file, noted before it goes in.
struct AppendNote {
  int segment = -1;
  qint64 startsAt = -1;
};

class PlaylistDownload {
 public:
  explicit PlaylistDownload(PlaylistWorker worker);

  // The whole branch; true when the task finished.
  bool Run();

 private:
  bool RunRecorded();
  bool RunLive();
  // Fetches the segments of one playlist into the temporary file; false on failure or pause.
  bool DownloadPlaylist(const QByteArray& text, const QByteArray& playlistAddress, bool live);
  // The reason a playlist cannot be fetched, logged; false when there is none.
  bool RefusePlaylist(const HlsPlaylist& playlist, bool live);
  // The segments of a recorded playlist after `lastIn`, several fetched at once, appended in order.
  bool TakeRecordedSegments(const HlsPlaylist& playlist, int lastIn, bool reuseSegmentFiles);
  // The new segments of one fetch of a live playlist, one after another.
  bool TakeLiveSegments(const HlsPlaylist& playlist);
  // A live playlist, master playlists followed; false after six failed fetches in a row, with
  // growing pauses between them (about half a minute in all).
  bool FetchLivePlaylist(QByteArray address, QByteArray* playlist, QByteArray* finalAddress);
  // A master playlist followed to its last variant; false when no media playlist comes of it.
  bool FollowToMediaPlaylist(QByteArray* address, QByteArray* text, const QByteArray& agent,
                             const QByteArray& referer);
  bool FetchPlaylistText(const QByteArray& address, QByteArray* text, const QByteArray& agent,
                         const QByteArray& referer);
  bool AppendToTemp(const QString& segmentPath);
  // Segment file n into the temporary file, where it starts noted first; false when writing fails
  // (the temporary file is cut back and segment n is fetched again).
  bool AppendSegment(int n, bool live);
  // The last segment wholly in the temporary file left by an earlier run (-1: none), from the note
  // of the append that was going on: a run killed inside it left part of that segment, which is
  // cut off and appended again from its file. Nothing when that fails.
  std::optional<int> ResumePoint();
  int HighestSegmentFile() const;
  bool NoteAppend(const AppendNote& note);
  void RemoveAppendNote();
  // The recording under its numbered name; empty when nothing was recorded.
  QString SaveLiveRecording(bool paused);
  // Waits on the worker's clock; false when a pause came meanwhile.
  bool Wait(qint64 ms);

  QString TempPath() const { return w_.targetPath + ".bc"; }
  QString SegmentPath(int index) const { return fetcher_.SegmentPath(index); }
  // The AppendNote of the segment going in: "<segment> <offset>", fixed width.
  QString AppendNotePath() const { return TempPath() + ".at"; }
  void DeleteSegmentFiles(int index) const;

  PlaylistWorker w_;
  SegmentFetcher fetcher_{w_};
  SegmentConnection connection_;   // the worker thread's own: its connections are kept
  QSet<QByteArray> doneSegments_;  // live segments taken (live playlists repeat them)
  QByteArray liveSection_;         // the map whose section the recording holds last
  qint64 total_ = -1;
  int lastAppended_ = -1;  // the segment whose file stays until the next one is in
  QFile appendNote_;       // open while segments go in
  TempFileLock tempLock_;  // held while the temporary file is written, as the transfer holds its
};

}  // namespace engine
