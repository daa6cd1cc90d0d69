/*
 * Carries out the run's later branches by copying the DownloadRun's fields into each helper's
 * worker or view and calling the helper; for the resolver, the results are copied back afterwards.
 * The callbacks handed to the helpers capture the run by reference, so they reach its stop check,
 * log and cookies while the helper works, and must not outlive the call. SaveLiveRecording also
 * ends a live task: it clears the counters and marks the task completed unless the run was
 * stopped.
 */
#include "engine/engine_branches.h"

#include "engine/pages/page_fetch.h"
#include "engine/playlist/live_recording.h"
#include "engine/playlist/playlist_download.h"
#include "engine/playlist/subtitles.h"
#include "engine/renewal/service_renewal.h"
#include "engine/renewal/site_renewals.h"
#include "engine/resolvers/resolve_address.h"
#include "engine/rtmp/media_repair.h"
#include "engine/rtmp/rtmp_download.h"
#include "engine/run/download_run.h"
#include "engine/run/source_family.h"
#include "engine/transfer/file_names.h"
#include "engine/transfer/liveness.h"
#include "platform/clock.h"
#include "tasks/status_texts.h"

namespace engine {

void EngineBranches::ResolveAddress(DownloadRun& run) {
  // Every field the resolver may read is copied in; the run itself is not changed until the
  // resolver returns.
  ResolverWorker w(run.task);
  w.albumFolder = run.env.settings.albumFolder;
  w.serviceBase = run.env.settings.serviceBase;
  w.siteKeys = run.env.settings.siteKeys;
  w.label = run.FLabel;
  w.userAgent = run.FUserAgent;
  w.addresses = run.FAddresses.get();
  w.address = run.FAddress;
  w.cookie = run.FCookie;
  w.contentRangeTotal = run.FContentRangeTotal;
  w.segmentedTotal = run.FSegmentedTotal;
  w.swfUrl = run.FSwfUrl;
  w.playPath = run.FPlayPath;
  w.hlsKey = run.FHlsKey;
  w.playlist = run.FPlaylist;
  w.cookieStore = run.FUseCookieStore;
  w.fetch = [&run](const QByteArray& address, QByteArray* text, const QByteArray& referer,
                   const QByteArray& agent, PageVariant variant) {
    // A stop request refuses the fetch outright, and the stop check is also handed on as the
    // fetch's own stop condition.
    return !run.Stopped() && FetchPage(address, text, referer, agent, variant, run.Cookies(),
                                       [&run] { return run.Stopped(); });
  };
  w.alive = [&run](Liveness probe, const QByteArray& address) {
    return IsAlive(run, probe, address);
  };
  w.expired = [&run](const QByteArray& address) { return HasExpired(run, address); };
  w.rangeTotal = [&run](const QByteArray& address, qint64 rangeEnd) {
    // Reads run.FCookie, so a cookie the resolver sets in w.cookie is used here only after it is
    // copied back at the end.
    return ProbeRangeTotal(address, 0, rangeEnd, run.FUserAgent, run.FReferer, run.FCookie);
  };
  w.log = [&run](const QString& text, int level) { run.Log(text, level); };
  w.sleep = [](qint64 ms) { platform::AppClock().SleepMs(ms); };
  w.serviceRenewal = [&run] {
    return ServiceRenewalRequest(run.task.RenewBase.get(), run.env.settings.salt);
  };
  engine::ResolveAddress(w, run.env.settings.cookieSite);
  // The locked list is written back only when the resolver changed it.
  if (w.addresses != run.FAddresses.get()) run.FAddresses.set(w.addresses);
  run.FAddress = w.address;
  run.FCookie = w.cookie;
  run.FUseCookieStore = w.cookieStore;
  run.FContentRangeTotal = w.contentRangeTotal;
  run.FSegmentedTotal = w.segmentedTotal;
  run.FSwfUrl = w.swfUrl;
  run.FPlayPath = w.playPath;
  run.FHlsKey = w.hlsKey;
  run.FPlaylist = w.playlist;
}

bool EngineBranches::RunPlaylist(DownloadRun& run) {
  // Playlist output is always an .mp4 in the album folder, whatever the stream's own extension.
  run.FTargetPath = run.env.settings.albumFolder + run.FBaseName + ".mp4";
  // Starts from the current address, or from the list's first entry when none is set; an empty
  // list gives an empty address.
  PlaylistWorker worker{run.task,
                        run.FTargetPath,
                        run.FAddress.isEmpty() ? run.FAddresses.get().value(0) : run.FAddress,
                        run.FHlsKey,
                        run.FPlaylist,
                        run.Cookies(),
                        run.env.controls.speedLimiter,
                        run.env.settings.toolFolder,
                        [&run] { return run.Stopped(); },
                        [&run](const QString& text, int level) { run.Log(text, level); },
                        [&run] {
                          // Completion copies the task's size and done counts into the run's
                          // totals before MarkComplete.
                          run.FTotal = run.task.TotalSize;
                          run.FReceived = run.task.Done;
                          run.MarkComplete();
                        },
                        [this, &run] { FetchSubtitle(run); },
                        run.env.controls.segmentsAtOnce.load(),
                        run.env.settings.playlistKindsUnknown};
  // The lambdas inside the moved worker still refer to this run and this object, which both
  // outlive the call.
  return PlaylistDownload(std::move(worker)).Run();
}

bool EngineBranches::SaveLiveRecording(DownloadRun& run) {
  const QByteArray kind = run.task.StreamKind.get();
  // A task that is not a live file is left untouched, and the walk treats the entry as usual.
  if (!IsLiveFile(kind)) return false;
  // LIVE_FLV keeps .flv; any other live kind is saved as .mp4.
  const QByteArray extension = kind == "LIVE_FLV" ? ".flv" : ".mp4";
  run.task.Ext.set(extension);
  // With no target path yet nothing is saved, and saved stays empty.
  const QString saved =
      run.FTargetPath.isEmpty() ? QString()
                                : SaveRecording(TempPathFor(run.FTargetPath), run.FTargetPath, extension);
  // MP4 recordings are remuxed with the tool folder's program after saving.
  if (extension == ".mp4") RemuxWithMp4box(run.env.settings.toolFolder, saved);
  // A stream that never sent anything has not ended a recording: the walk goes on as for any
  // failed address.
  if (!run.Stopped() && saved.isEmpty()) return false;
  // From here the counters are cleared both for a pause and for an ended stream, so the row shows
  // no size.
  run.task.TotalSize = 0;
  run.task.Done = 0;
  run.task.LastDone = 0;
  // A paused run keeps its status: the recording is saved, but the task is not marked completed.
  if (run.Stopped()) {
    run.Log(QStringLiteral("被暂停,录制数据自动保存为文件"), 3);
    return true;
  }
  run.task.Status.set(tasks::status::kCompleted);
  // Both totals are set equal before MarkComplete, because the real counts were cleared above.
  run.FTotal = run.FReceived = 1;
  run.MarkComplete();
  run.Log(QStringLiteral("直播可能已结束,录制数据自动保存为文件"), 2);
  return true;
}

void EngineBranches::FetchSubtitle(DownloadRun& run) {
  FetchSubtitles(run.FTargetPath, run.task.SubtitleUrl.get(), run.env.settings.toolFolder,
                 run.env.settings.installFolder);
}

qint64 EngineBranches::DownloadRtmp(DownloadRun& run) {
  // CloseAttempt is passed as a callback so the RTMP download can close the run's attempt itself.
  RtmpDownloadView view{run.task,
                        run.FTargetPath,
                        run.env.settings.toolFolder,
                        run.env.settings.updateBase,
                        run.env.settings.downloaderMd5,
                        run.FAddress,
                        run.FSwfUrl,
                        run.FPlayPath,
                        run.FTotal,
                        run.FReceived,
                        [&run](const QString& text, int level) { run.Log(text, level); },
                        [&run] { run.CloseAttempt(); }};
  return engine::DownloadRtmp(view);
}

// The run is not needed; only the file path is passed on.
void EngineBranches::RebaseFlvTimestamps(DownloadRun&, const QString& path) {
  engine::RebaseFlvTimestamps(path);
}

}  // namespace engine
