#pragma once

#include <QString>

namespace engine {

class DownloadRun;

// The branches of a run that other parts of the engine carry out: per-site resolvers, address
// probes and renewals, playlists, RTMP, FLV repair and subtitles. Until those parts exist each
// reports that it did nothing.
class LaterBranches {
 public:
  virtual ~LaterBranches() = default;

  // The per-site resolver; may replace the address, the address list and the family totals.
  virtual void ResolveAddress(DownloadRun&) {}
  // Site renewals and the address probe of a list entry being prepared.
  virtual void RenewAndProbeEntry(DownloadRun&) {}
  // Whether an ordinary source's address answers before it is transferred.
  virtual bool AddressIsAlive(DownloadRun&) { return true; }
  // The playlist branch; true when it carried the run.
  virtual bool RunPlaylist(DownloadRun&) { return false; }
  // Saves a live FLV or MP4 recording; true when the task is one.
  virtual bool SaveLiveRecording(DownloadRun&) { return false; }
  // The RTMP download of the current address; a transfer result code.
  virtual int DownloadRtmp(DownloadRun&) { return kNotHandled; }
  // Repairs a failed address's key (one source); false when the repair failed.
  virtual bool RepairAddressKey(DownloadRun&) { return true; }
  // Rebases the FLV timestamps of a finished file.
  virtual void RebaseFlvTimestamps(DownloadRun&, const QString&) {}
  virtual void FetchSubtitle(DownloadRun&) {}

  static constexpr int kNotHandled = 1308;
};

}  // namespace engine
