#include "engine/playlist/playlist_download.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "engine/pages/text_extract.h"
#include "engine/playlist/in_order_fetches.h"
#include "engine/playlist/live_recording.h"
#include "engine/run/shared_controls.h"
#include "platform/locale_codepage.h"
#include "service/address_escaping.h"

namespace engine {
namespace {

constexpr int kPlaylistAttempts = 7;
constexpr int kLiveFailuresAllowed = 6;
constexpr qint64 kFirstLivePauseMs = 1000;  // doubled after each failed fetch of a live playlist
constexpr int kMostMasterHops = 8;          // a master playlist that points at itself must not loop
constexpr int kHighestSegmentIndex = 10000;
constexpr qint64 kLiveRefetchPauseMs = 1000;
// A broadcast of unknown kind whose playlist brings nothing new for this many fetches in a row has
// ended (or was a recording that lacks its end mark): what came is kept as the finished file.
constexpr int kMostStaleFetchesOfUnknownKind = 30;
constexpr qint64 kCopyChunk = 1 << 20;

bool IsMediaPlaylist(const QByteArray& text) { return text.contains("#EXTINF"); }
// Variants with their stream lines; a bare list of segments is no master playlist.
bool IsMasterPlaylist(const QByteArray& text) { return text.contains("#EXT-X-STREAM-INF"); }

// A media playlist that may still grow: a broadcast, not a recording.
bool IsOpenPlaylist(const QByteArray& text) {
  return !text.contains("#EXT-X-ENDLIST") && !text.contains("#EXT-X-PLAYLIST-TYPE:VOD");
}

std::optional<AppendNote> ReadAppendNote(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QList<QByteArray> parts = file.read(64).simplified().split(' ');
  bool segmentOk = false;
  bool sizeOk = false;
  AppendNote note;
  if (parts.size() == 2) {
    note.segment = parts[0].toInt(&segmentOk);
    note.startsAt = parts[1].toLongLong(&sizeOk);
  }
  if (!segmentOk || !sizeOk || note.segment < 0 || note.startsAt < 0) return std::nullopt;
  return note;
}

// One fixed-width record written over the last at the start of the file that stays open: a kill
// leaves the old record or the new one, never a mix, and costs no file operation per segment.
bool WriteAppendNote(QFile& file, const AppendNote& note) {
  const QByteArray record = QByteArray::number(note.segment).rightJustified(10, ' ') + ' ' +
                            QByteArray::number(note.startsAt).rightJustified(20, ' ') + '\n';
  return file.seek(0) && file.write(record) == record.size() && file.flush();
}

// The segments of a recorded playlist in order, each address and range once, and those that start
// a map: a fragment needs its map's section before it, and again after a change of map.
struct RecordedPlan {
  QList<int> segments;
  QSet<int> startingAMap;
};

RecordedPlan PlanRecorded(const HlsPlaylist& playlist, bool skipRepeats) {
  RecordedPlan plan;
  QSet<QByteArray> seen;
  int lastMap = -1;
  for (int n = 0; n < playlist.segments.size(); ++n) {
    const HlsSegment& segment = playlist.segments[n];
    if (skipRepeats) {
      const QByteArray identity = SegmentIdentity(segment);
      if (seen.contains(identity)) continue;
      seen.insert(identity);
    }
    plan.segments.append(n);
    if (segment.map >= 0 && (lastMap < 0 || MapIdentity(playlist.maps[segment.map]) !=
                                                MapIdentity(playlist.maps[lastMap])))
      plan.startingAMap.insert(n);
    lastMap = segment.map;
  }
  return plan;
}

}  // namespace

PlaylistDownload::PlaylistDownload(PlaylistWorker worker) : w_(std::move(worker)) {
  connection_.stopped = w_.stopped;
}

bool PlaylistDownload::Run() {
  w_.task.Ext.set(".mp4");
  return w_.task.StreamKind.get() == "LIVE_M3U8" ? RunLive() : RunRecorded();
}

bool PlaylistDownload::Wait(qint64 ms) {
  return WaitUnlessStopped(ms, w_.stopped);
}

bool PlaylistDownload::FetchPlaylistText(const QByteArray& address, QByteArray* text,
                                         const QByteArray& agent, const QByteArray& referer) {
  return FetchPage(address, text, referer, agent, PageVariant::Playlist, w_.cookies, w_.stopped);
}

bool PlaylistDownload::FollowToMediaPlaylist(QByteArray* address, QByteArray* text,
                                             const QByteArray& agent, const QByteArray& referer) {
  for (int hop = 0; hop < kMostMasterHops && IsMasterPlaylist(*text); ++hop) {
    const QByteArray variant = ReadPlaylist(*text, AddressBase(*address)).lastVariant;
    if (variant.isEmpty() || !FetchPlaylistText(variant, text, agent, referer)) return false;
    *address = variant;
  }
  return !IsMasterPlaylist(*text);
}

bool PlaylistDownload::RunRecorded() {
  w_.log("m3u8key:" + platform::FromAnsi(w_.hlsKey), 3);
  QByteArray address = w_.address;
  QByteArray text = w_.playlist;
  const QByteArray agent = w_.task.CheckAgent.get();
  const QByteArray referer = platform::ToAnsi(w_.task.Referer.get());
  for (int attempt = 1; text.trimmed().isEmpty() && attempt <= kPlaylistAttempts; ++attempt) {
    if (FetchPlaylistText(address, &text, agent, referer)) break;
    text.clear();
    if (!Wait(1000)) return false;
    w_.log(QStringLiteral("下载m3u8文件"), 3);
  }
  if (text.trimmed().isEmpty()) return false;
  // A master playlist lists variants, not segments: the last variant is taken.
  if (!FollowToMediaPlaylist(&address, &text, agent, referer)) {
    w_.log(QStringLiteral("无法从m3u8主列表取得视频流列表"), 1);
    return false;
  }
  // A user's own address comes without its kind: one that has not ended is recorded as the broadcast
  // it is. Taken as a recording, only the segments of this moment would arrive, called finished.
  if (w_.kindUnknown && w_.task.StreamKind.get().isEmpty() && w_.playlist.isEmpty() &&
      IsOpenPlaylist(text)) {
    w_.log(QStringLiteral("m3u8列表没有结束标记,按直播录制"), 3);
    w_.task.StreamKind.set("LIVE_M3U8");
    return RunLive();
  }
  if (!DownloadPlaylist(text, address, false)) return false;
  // Finished means a whole file of known size, never an empty one.
  const QFileInfo target(w_.targetPath);
  if (!target.isFile() || target.size() <= 0) {
    w_.log(QStringLiteral("m3u8下载结束,但没有得到视频文件: ") + w_.targetPath, 1);
    if (target.isFile()) QFile::remove(w_.targetPath);
    return false;
  }
  w_.task.Done = target.size();
  w_.task.TotalSize = target.size();
  w_.markComplete();
  RemuxWithMp4box(w_.toolFolder, w_.targetPath);
  w_.fetchSubtitles();
  return true;
}

bool PlaylistDownload::FetchLivePlaylist(QByteArray address, QByteArray* playlist,
                                         QByteArray* finalAddress) {
  int failures = 0;
  int hops = 0;
  qint64 pauseMs = kFirstLivePauseMs;
  const auto failed = [&] {
    if (++failures >= kLiveFailuresAllowed) return false;
    const bool waited = Wait(pauseMs);
    pauseMs *= 2;
    return waited;
  };
  while (failures < kLiveFailuresAllowed && !w_.stopped()) {
    QByteArray text;
    if (!FetchPlaylistText(address, &text, {}, {})) {
      if (!failed()) break;
      continue;
    }
    if (IsMediaPlaylist(text)) {
      *playlist = text;
      *finalAddress = address;
      return true;
    }
    const QByteArray variant = ReadPlaylist(text, AddressBase(address)).lastVariant;
    if (variant.isEmpty() || ++hops > kMostMasterHops) {
      if (!failed()) break;
      continue;
    }
    address = variant;
  }
  if (failures >= kLiveFailuresAllowed) w_.log(QStringLiteral("直播列表多次获取失败,录制结束"), 3);
  return false;
}

bool PlaylistDownload::RunLive() {
  doneSegments_.clear();
  liveSection_.clear();
  QByteArray text;
  QByteArray address;
  bool failed = false;
  int staleFetches = 0;
  while (!w_.stopped() && FetchLivePlaylist(w_.address, &text, &address)) {
    const qsizetype before = doneSegments_.size();
    // Segments are retried inside; a playlist that still fails cannot be recorded further.
    if (!DownloadPlaylist(text, address, true)) {
      failed = !w_.stopped();
      break;
    }
    // The broadcast has ended: its last segments are in.
    if (text.contains("#EXT-X-ENDLIST")) break;
    staleFetches = doneSegments_.size() == before ? staleFetches + 1 : 0;
    if (w_.kindUnknown && staleFetches >= kMostStaleFetchesOfUnknownKind) break;
    // A playlist with nothing new is not asked for again at once.
    if (staleFetches > 0 && !Wait(kLiveRefetchPauseMs)) break;
  }
  const bool paused = w_.stopped();
  const QString saved = SaveLiveRecording(paused);
  if (paused || failed) return false;  // what was recorded is kept all the same
  if (saved.isEmpty()) {
    w_.log(QStringLiteral("直播没有录制到任何数据"), 1);
    return false;
  }
  if (w_.task.TotalSize < 1) {
    w_.task.TotalSize = 1;
    w_.task.Done = 1;
  }
  w_.markComplete();
  w_.fetchSubtitles();
  w_.log(QStringLiteral("直播可能已经结束,录制数据自动保存为文件"), 3);
  return true;
}

QString PlaylistDownload::SaveLiveRecording(bool paused) {
  tempLock_.Release();
  // An empty file is no recording.
  if (QFileInfo(TempPath()).size() == 0) QFile::remove(TempPath());
  const QString saved = SaveRecording(TempPath(), w_.targetPath, w_.task.Ext.get());
  if (paused) {
    w_.task.TotalSize = 0;
    w_.task.Done = 0;
    w_.task.LastDone = 0;
  }
  RemuxWithMp4box(w_.toolFolder, saved);
  if (paused) w_.log(QStringLiteral("被暂停,录制数据自动保存为文件"), 3);
  return saved;
}

void PlaylistDownload::DeleteSegmentFiles(int index) const {
  if (index < 0) return;
  QFile::remove(SegmentPath(index));
  QFile::remove(SegmentPath(index) + ".bc");
  QFile::remove(SegmentPath(index) + ".de");
}

bool PlaylistDownload::AppendSegment(int n, bool live) {
  const qint64 keptSize = QFileInfo(TempPath()).size();
  if ((live || NoteAppend({n, keptSize})) && AppendToTemp(SegmentPath(n))) {
    // Repeated addresses are skipped, so the one before is not always n - 1.
    DeleteSegmentFiles(lastAppended_ >= 0 ? lastAppended_ : n - 1);
    lastAppended_ = n;
    if (live) DeleteSegmentFiles(n);
    return true;
  }
  // Back to the segments before it, with their marker: a resume fetches segment n again.
  QFile::resize(TempPath(), keptSize);
  DeleteSegmentFiles(n);
  w_.log(QStringLiteral("写入文件失败,已下载的分段已保存: ") + TempPath(), 1);
  return false;
}

bool PlaylistDownload::NoteAppend(const AppendNote& note) {
  if (!appendNote_.isOpen()) {
    appendNote_.setFileName(AppendNotePath());
    if (!appendNote_.open(QIODevice::ReadWrite)) return false;
  }
  return WriteAppendNote(appendNote_, note);
}

void PlaylistDownload::RemoveAppendNote() {
  appendNote_.close();
  QFile::remove(AppendNotePath());
}

bool PlaylistDownload::AppendToTemp(const QString& segmentPath) {
  QFile segment(segmentPath);
  if (!segment.open(QIODevice::ReadOnly)) return true;  // a segment that could not be decrypted
  QFile temp(TempPath());
  if (!temp.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  while (!segment.atEnd()) {
    const QByteArray chunk = segment.read(kCopyChunk);
    if (temp.write(chunk) != chunk.size()) return false;
  }
  return true;
}

std::optional<int> PlaylistDownload::ResumePoint() {
  const qint64 size = QFileInfo(TempPath()).size();
  if (const std::optional<AppendNote> note = ReadAppendNote(AppendNotePath())) {
    const int m = note->segment;
    const QFileInfo file(SegmentPath(m));
    if (file.exists() && note->startsAt <= size) {
      if (size == note->startsAt + file.size()) {
        DeleteSegmentFiles(m - 1);  // killed before this came after the append
        lastAppended_ = m;
        return m;
      }
      w_.log(QStringLiteral("上次下载中断于第%1个分段,已从分段文件恢复").arg(m + 1), 3);
      lastAppended_ = m - 1;
      if (!QFile::resize(TempPath(), note->startsAt) || !AppendSegment(m, false))
        return std::nullopt;
      return m;
    }
    if (!file.exists() && size == note->startsAt) return m - 1;  // its append failed and was undone
  } else if (size == 0) {
    return -1;  // killed before the first segment went in
  }
  // Anything else is not ours to mend: the highest segment file marks the last one taken.
  return HighestSegmentFile();
}

int PlaylistDownload::HighestSegmentFile() const {
  int highest = -1;
  for (int n = 0; n <= kHighestSegmentIndex; ++n)
    if (QFileInfo::exists(SegmentPath(n))) highest = n;
  return highest;
}

bool PlaylistDownload::RefusePlaylist(const HlsPlaylist& playlist, bool live) {
  if (!playlist.unreadableTag.isEmpty()) {
    w_.log(QStringLiteral("不支持的m3u8标签: ") + platform::FromAnsi(playlist.unreadableTag), 1);
    return true;
  }
  if (!live && playlist.segments.isEmpty()) {
    w_.log(QStringLiteral("m3u8列表中没有可下载的分段"), 1);
    return true;
  }
  if (w_.hlsKey != "m3u8") return false;  // a resolver's key decrypts every segment
  QList<const HlsEncryption*> encryptions;
  for (const HlsSegment& segment : playlist.segments) encryptions.append(&segment.encryption);
  for (const HlsMap& map : playlist.maps) encryptions.append(&map.encryption);
  for (const HlsEncryption* encryption : encryptions) {
    if (encryption->method != HlsEncryption::Method::Unsupported) continue;
    w_.log(QStringLiteral("不支持的m3u8加密方式: ") + platform::FromAnsi(encryption->methodText),
           1);
    return true;
  }
  return false;
}

bool PlaylistDownload::DownloadPlaylist(const QByteArray& text, const QByteArray& playlistAddress,
                                        bool live) {
  const QByteArray base =
      AddressBase(service::NormaliseAddress(playlistAddress).value_or(playlistAddress));
  total_ = -1;
  if (const QFileInfo target(w_.targetPath); target.exists()) {
    if (target.isFile()) return true;
    w_.log(QStringLiteral("目标位置已有同名文件夹,无法保存: ") + w_.targetPath, 1);
    return false;
  }
  const HlsPlaylist playlist = ReadPlaylist(text, base);
  if (RefusePlaylist(playlist, live)) return false;
  const bool resuming = QFileInfo::exists(TempPath());
  if (!resuming) {
    QFile created(TempPath());
    if (!created.open(QIODevice::WriteOnly)) {
      w_.log(QStringLiteral("无法创建文件: ") + TempPath(), 1);
      return false;
    }
    RemoveAppendNote();
  }
  w_.task.Done = QFileInfo(TempPath()).size();
  if (int error = 0; !tempLock_.Acquire(TempPath(), &error)) {
    w_.log(QStringLiteral("临时文件正被另一个下载使用或无法打开: ") + TempPath(), 1);
    return false;
  }
  if (live) return TakeLiveSegments(playlist);
  const std::optional<int> lastIn = resuming ? ResumePoint() : -1;
  if (!lastIn || !TakeRecordedSegments(playlist, *lastIn, resuming)) return false;
  tempLock_.Release();
  if (!QFile::rename(TempPath(), w_.targetPath)) return false;
  for (int n = 0; n < playlist.segments.size(); ++n) DeleteSegmentFiles(n);
  RemoveAppendNote();
  return true;  // the caller takes the finished file's size
}

bool PlaylistDownload::TakeRecordedSegments(const HlsPlaylist& playlist, int lastIn,
                                            bool reuseSegmentFiles) {
  const bool resolverKey = w_.hlsKey != "m3u8";
  const qint64 count = playlist.segments.size();
  const RecordedPlan plan = PlanRecorded(playlist, !resolverKey);
  QList<int> ahead;
  for (int n : plan.segments)
    if (n > lastIn) ahead.append(n);
  const auto fetch = [&](int n, SegmentConnection& connection) {
    // A resumed run keeps the segments fetched ahead of the append: each appeared whole.
    if (const QFileInfo fetchedBefore(SegmentPath(n)); reuseSegmentFiles && fetchedBefore.exists()) {
      if (!resolverKey) w_.task.Done += fetchedBefore.size();
      return SegmentResult::Fetched;
    }
    const HlsSegment& segment = playlist.segments[n];
    const HlsMap* section = plan.startingAMap.contains(n) ? &playlist.maps[segment.map] : nullptr;
    return fetcher_.FetchPatiently({segment, n, count, false, section}, connection);
  };
  const auto take = [&](int n) {
    if (resolverKey && total_ == -1) total_ = QFileInfo(SegmentPath(n)).size() * count;
    if (!AppendSegment(n, false)) return false;
    if (resolverKey) {
      w_.task.TotalSize = total_;
      w_.task.Done = total_ / std::max<qint64>(count, 1) * n;
    } else {
      w_.task.TotalSize = QFileInfo(TempPath()).size() / (n + 1) * count;
    }
    return !w_.stopped();
  };
  const int width = std::clamp(w_.segmentsAtOnce, 1, kMostSegmentsAtOnce);
  return FetchInOrder(ahead, width, connection_, fetch, take);
}

bool PlaylistDownload::TakeLiveSegments(const HlsPlaylist& playlist) {
  const bool resolverKey = w_.hlsKey != "m3u8";
  const qint64 count = playlist.segments.size();
  // Each fetch of a live playlist starts at its second segment.
  for (int n = 1; n < count; ++n) {
    const HlsSegment& segment = playlist.segments[n];
    const QByteArray identity = SegmentIdentity(segment);
    if (!resolverKey && doneSegments_.contains(identity)) continue;
    if (!resolverKey) w_.task.TotalSize = -1;
    const HlsMap* map = segment.map >= 0 ? &playlist.maps[segment.map] : nullptr;
    const QByteArray mapIdentity = map ? MapIdentity(*map) : QByteArray();
    const HlsMap* section = map && mapIdentity != liveSection_ ? map : nullptr;
    const SegmentResult fetched =
        fetcher_.FetchPatiently({segment, n, count, true, section}, connection_);
    if (fetched == SegmentResult::Skipped) {
      doneSegments_.insert(identity);
      continue;
    }
    if (fetched != SegmentResult::Fetched) return false;
    if (resolverKey && total_ == -1) total_ = QFileInfo(SegmentPath(n)).size() * count;
    if (!resolverKey) doneSegments_.insert(identity);
    if (!AppendSegment(n, true)) return false;
    liveSection_ = mapIdentity;
    w_.task.TotalSize = total_;
    if (resolverKey) w_.task.Done = total_ / std::max<qint64>(count, 1) * n;
    if (w_.stopped()) return false;  // the recording is saved by the live loop
  }
  return true;
}

}  // namespace engine
