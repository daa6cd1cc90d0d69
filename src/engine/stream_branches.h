#pragma once

#include "engine/later_branches.h"

namespace engine {

// The branches for streams: HLS playlists, live recordings and the subtitles of finished files.
class StreamBranches : public LaterBranches {
 public:
  bool RunPlaylist(DownloadRun& run) override;
  // A live FLV or MP4 stream that was paused or has ended is kept under a numbered name.
  bool SaveLiveRecording(DownloadRun& run) override;
  void FetchSubtitle(DownloadRun& run) override;
};

}  // namespace engine
