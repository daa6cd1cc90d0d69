#pragma once

#include <QString>

namespace engine {

class DownloadRun;

// The branches of a run that other parts of the engine carry out: per-site resolvers, playlists,
// RTMP, FLV repair and subtitles. Until those parts exist each
// reports that it did nothing.
class LaterBranches {
 public:
  virtual ~LaterBranches() = default;

  // The per-site resolver; may replace the address, the address list and the family totals.
  virtual void ResolveAddress(DownloadRun&) {}
  // The playlist branch; true when it carried the run.
  virtual bool RunPlaylist(DownloadRun&) { return false; }
  // Saves a live FLV or MP4 recording; true when the task is one.
  virtual bool SaveLiveRecording(DownloadRun&) { return false; }
  // The RTMP download of the current address; a transfer result code.
  virtual qint64 DownloadRtmp(DownloadRun&) { return kNotHandled; }
  // Rebases the FLV timestamps of a finished file.
  virtual void RebaseFlvTimestamps(DownloadRun&, const QString&) {}
  virtual void FetchSubtitle(DownloadRun&) {}

  static constexpr qint64 kNotHandled = 1308;
};

}  // namespace engine
