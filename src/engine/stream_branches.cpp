/*
 * Runs the stream branches of a download run: an HLS playlist is handed to PlaylistDownload with
 * callbacks back into the run, and a live recording is saved from its temporary file and closed
 * out. Both read and write the run's fields and its task directly. The playlist's completion
 * callback copies the task's totals into the run before marking it complete, and its subtitle
 * callback reuses FetchSubtitle.
 */
#include "engine/stream_branches.h"

#include "engine/download_run.h"
#include "engine/file_names.h"
#include "engine/live_recording.h"
#include "engine/playlist_download.h"
#include "engine/source_family.h"
#include "engine/subtitles.h"
#include "tasks/status_texts.h"

namespace engine {

bool StreamBranches::RunPlaylist(DownloadRun& run) {
  // A playlist always lands as .mp4 in the album folder, whatever the task's extension.
  run.FTargetPath = run.env.settings.albumFolder + run.FBaseName + ".mp4";
  // The single address wins; when it is empty, the first entry of the address list is used. The
  // lambdas hold the run by reference, which holds because the worker is run and dropped within
  // this call.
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
                          // The run's totals are taken from what the task counted during the
                          // playlist transfer.
                          run.FTotal = run.task.TotalSize;
                          run.FReceived = run.task.Done;
                          run.MarkComplete();
                        },
                        [this, &run] { FetchSubtitle(run); }};
  return PlaylistDownload(std::move(worker)).Run();
}

bool StreamBranches::SaveLiveRecording(DownloadRun& run) {
  const QByteArray kind = run.task.StreamKind.get();
  if (!IsLiveFile(kind)) return false;
  // Any kind other than LIVE_FLV here is LIVE_MP4, since IsLiveFile passed.
  const QByteArray extension = kind == "LIVE_FLV" ? ".flv" : ".mp4";
  run.task.Ext.set(extension);
  // Without a target path nothing is saved and `saved` stays empty.
  const QString saved =
      run.FTargetPath.isEmpty() ? QString()
                                : SaveRecording(TempPathFor(run.FTargetPath), run.FTargetPath, extension);
  if (extension == ".mp4") RemuxWithMp4box(run.env.settings.toolFolder, saved);
  // A stream that never sent anything has not ended a recording: the walk goes on as for any
  // failed address.
  if (!run.Stopped() && saved.isEmpty()) return false;
  // From here the recording counts as ended: the task's progress counters are cleared whether it
  // was paused or finished.
  run.task.TotalSize = 0;
  run.task.Done = 0;
  run.task.LastDone = 0;
  // A paused run ends the branch here without the completed status, even when nothing was saved.
  if (run.Stopped()) {
    run.Log(QStringLiteral("被暂停,录制数据自动保存为文件"), 3);
    return true;
  }
  run.task.Status.set(tasks::status::kCompleted);
  // Equal totals of 1 mark the run complete, since a live stream has no known size.
  run.FTotal = run.FReceived = 1;
  run.MarkComplete();
  run.Log(QStringLiteral("直播可能已结束,录制数据自动保存为文件"), 2);
  return true;
}

void StreamBranches::FetchSubtitle(DownloadRun& run) {
  FetchSubtitles(run.FTargetPath, run.task.SubtitleUrl.get(), run.env.settings.toolFolder,
                 run.env.settings.installFolder);
}

}  // namespace engine
