#pragma once

#include "engine/run/later_branches.h"

namespace engine {

// The branches of a run: the per-site resolvers, HLS playlists, live recordings, RTMP through the
// external downloader, the FLV timestamp rebase and the subtitles of finished files.
class EngineBranches : public LaterBranches {
 public:
  void ResolveAddress(DownloadRun& run) override;
  bool RunPlaylist(DownloadRun& run) override;
  // A live FLV or MP4 stream that was paused or has ended is kept under a numbered name.
  bool SaveLiveRecording(DownloadRun& run) override;
  void FetchSubtitle(DownloadRun& run) override;
  qint64 DownloadRtmp(DownloadRun& run) override;
  void RebaseFlvTimestamps(DownloadRun& run, const QString& path) override;
};

}  // namespace engine
