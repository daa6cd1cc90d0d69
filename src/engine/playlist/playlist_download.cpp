#include "engine/playlist/playlist_download.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

#include "engine/pages/text_extract.h"
#include "engine/playlist/aes_values.h"
#include "engine/playlist/live_recording.h"
#include "platform/clock.h"
#include "platform/locale_codepage.h"
#include "platform/replace_file.h"
#include "service/address_escaping.h"
#include "service/proxy_settings.h"
#include "service/request_profile.h"

namespace engine {
namespace {

constexpr int kPlaylistAttempts = 7;
constexpr int kLiveFailuresAllowed = 6;
constexpr qint64 kFirstLivePauseMs = 1000;  // doubled after each failed fetch of a live playlist
constexpr int kLiveSegmentTries = 3;
constexpr int kMostMasterHops = 8;  // a master playlist that points at itself must not loop
constexpr int kHighestSegmentIndex = 10000;
constexpr int kSegmentTriesInARow = 10;
constexpr qint64 kLongestSegmentPauseMs = 8000;
constexpr qint64 kLiveRefetchPauseMs = 1000;
constexpr int kSegmentSilenceSeconds = 30;
constexpr qint64 kCopyChunk = 1 << 20;
// Segments are seconds of video; an answer that goes on past this is no segment.
constexpr qint64 kLargestSegment = qint64{1} << 30;
constexpr char kPlainSegmentAgent[] =
    "Mozilla/5.0 (Windows NT 6.3; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/32.0.1700.102 Safari/537.36";
constexpr char kEncryptedSegmentAgent[] =
    "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:26.0) Gecko/20100101";

bool IsMediaPlaylist(const QByteArray& text) { return text.contains("#EXTINF"); }
// Variants with their stream lines; a bare list of segments is no master playlist.
bool IsMasterPlaylist(const QByteArray& text) { return text.contains("#EXT-X-STREAM-INF"); }

// A segment file appears whole or not at all: written beside it, then renamed.
bool Publish(const QString& written, const QString& path) {
  return platform::ReplaceFile(written, path);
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

}  // namespace

bool PlaylistDownload::Run() {
  w_.task.Ext.set(".mp4");
  return w_.task.StreamKind.get() == "LIVE_M3U8" ? RunLive() : RunRecorded();
}

bool PlaylistDownload::Wait(qint64 ms) {
  for (qint64 waited = 0; waited < ms && !w_.stopped(); waited += 100)
    platform::AppClock().SleepMs(std::min<qint64>(100, ms - waited));
  return !w_.stopped();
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
  if (failures >= kLiveFailuresAllowed)
    w_.log(QStringLiteral("直播列表多次获取失败,录制结束"), 3);
  return false;
}

bool PlaylistDownload::RunLive() {
  doneSegments_.clear();
  QByteArray text;
  QByteArray address;
  bool failed = false;
  while (!w_.stopped() && FetchLivePlaylist(w_.address, &text, &address)) {
    const qsizetype before = doneSegments_.size();
    // Segments are retried inside; a playlist that still fails cannot be recorded further.
    if (!DownloadPlaylist(text, address, true)) {
      failed = !w_.stopped();
      break;
    }
    // The broadcast has ended: its last segments are in.
    if (text.contains("#EXT-X-ENDLIST")) break;
    // A playlist with nothing new is not asked for again at once.
    if (doneSegments_.size() == before && !Wait(kLiveRefetchPauseMs)) break;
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

bool PlaylistDownload::RepairInterruptedAppend(int m) {
  const std::optional<AppendNote> note = ReadAppendNote(AppendNotePath());
  const qint64 size = QFileInfo(TempPath()).size();
  // Killed after the first segment file appeared but before its note: nothing of it is in.
  if (!note) return m != 0 || size != 0 || AppendSegment(0, false);
  if (note->segment == m) {
    if (note->startsAt > size) return true;  // not ours to mend
    if (size == note->startsAt + QFileInfo(SegmentPath(m)).size()) {
      DeleteSegmentFiles(m - 1);  // killed before this came after the append
      return true;
    }
    w_.log(QStringLiteral("上次下载中断于第%1个分段,已从分段文件恢复").arg(m + 1), 3);
    if (!QFile::resize(TempPath(), note->startsAt)) return false;
  } else if (note->segment != m - 1) {
    return true;  // segment m was fetched after m - 1 went in whole; anything else is not ours
  }
  return AppendSegment(m, false);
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

bool PlaylistDownload::DownloadPlaylist(const QByteArray& text, const QByteArray& playlistAddress,
                                        bool live) {
  const QByteArray base = AddressBase(service::NormaliseAddress(playlistAddress).value_or(playlistAddress));
  total_ = -1;
  if (const QFileInfo target(w_.targetPath); target.exists()) {
    if (target.isFile()) return true;
    w_.log(QStringLiteral("目标位置已有同名文件夹,无法保存: ") + w_.targetPath, 1);
    return false;
  }
  int lastDone = -1;
  if (QFileInfo::exists(TempPath())) {
    for (int n = 0; n <= kHighestSegmentIndex; ++n)
      if (QFileInfo::exists(SegmentPath(n))) lastDone = n;
    if (!live && lastDone >= 0 && !RepairInterruptedAppend(lastDone)) return false;
    w_.task.Done = QFileInfo(TempPath()).size();
  } else {
    QFile created(TempPath());
    if (!created.open(QIODevice::WriteOnly)) {
      w_.log(QStringLiteral("无法创建文件: ") + TempPath(), 1);
      return false;
    }
    RemoveAppendNote();
    w_.task.Done = 0;
  }
  if (int error = 0; !tempLock_.Acquire(TempPath(), &error)) {
    w_.log(QStringLiteral("临时文件正被另一个下载使用或无法打开: ") + TempPath(), 1);
    return false;
  }
  const HlsPlaylist playlist = ReadPlaylist(text, base);
  const qint64 count = playlist.segments.size();
  if (!live && count == 0) {
    w_.log(QStringLiteral("m3u8列表中没有可下载的分段"), 1);
    return false;
  }
  // Each fetch of a live playlist starts at its second segment.
  if (live) lastDone = 0;
  const bool resolverKey = w_.hlsKey != "m3u8";
  for (int n = lastDone + 1; n < count; ++n) {
    const HlsSegment& segment = playlist.segments[n];
    if (!resolverKey && doneSegments_.contains(segment.address)) continue;
    if (!resolverKey) w_.task.TotalSize = live ? -1 : w_.task.Done / (n + 1) * count;
    const SegmentResult fetched = FetchSegmentPatiently(segment, n, count, live);
    if (fetched == SegmentResult::Skipped) {
      doneSegments_.insert(segment.address);
      continue;
    }
    if (fetched != SegmentResult::Fetched) return false;
    if (resolverKey && total_ == -1) {
      const qint64 size = QFileInfo(SegmentPath(n)).size();
      total_ = size * count;
    }
    if (!resolverKey) doneSegments_.insert(segment.address);
    if (!AppendSegment(n, live)) return false;
    w_.task.TotalSize = total_;
    if (resolverKey) w_.task.Done = total_ / std::max<qint64>(count, 1) * n;
    if (w_.stopped()) return false;  // a live recording is saved by the live loop
  }
  if (live) return true;
  tempLock_.Release();
  if (!QFile::rename(TempPath(), w_.targetPath)) return false;
  for (int n = 0; n < count; ++n) DeleteSegmentFiles(n);
  RemoveAppendNote();
  return true;  // the caller takes the finished file's size
}

PlaylistDownload::SegmentResult PlaylistDownload::FetchSegmentPatiently(const HlsSegment& segment,
                                                                        int index, qint64 count,
                                                                        bool live) {
  qint64 pauseMs = 1000;
  for (int tries = 1;; ++tries) {
    const SegmentResult result = FetchSegment(segment, index);
    if (result != SegmentResult::Failed) return result;
    if (live && tries >= kLiveSegmentTries) {
      w_.log(QStringLiteral("直播分段已无法获取,跳过: ") + platform::FromAnsi(segment.address), 3);
      return SegmentResult::Skipped;
    }
    if (tries >= kSegmentTriesInARow) {
      w_.log(QStringLiteral("第%1/%2个分段多次下载失败,已下载的分段已保存,稍后可继续下载")
                 .arg(index + 1)
                 .arg(count),
             1);
      return SegmentResult::Fatal;
    }
    if (!Wait(pauseMs)) return SegmentResult::Stopped;
    pauseMs = std::min(pauseMs * 2, kLongestSegmentPauseMs);
  }
}

bool PlaylistDownload::KeyFor(const HlsEncryption& encryption, QByteArray* key) {
  if (const auto known = keys_.constFind(encryption.keyAddress); known != keys_.cend()) {
    *key = *known;
    return true;
  }
  QByteArray fetched;
  // A key is 16 raw bytes: one that happens to start like gzip is no compressed answer.
  if (encryption.keyAddress.isEmpty() ||
      !FetchPage(encryption.keyAddress, &fetched, {}, {}, PageVariant::Playlist, w_.cookies,
                 w_.stopped, service::BodyForm::Raw) ||
      fetched.size() != 16)
    return false;
  keys_.insert(encryption.keyAddress, fetched);
  *key = fetched;
  return true;
}

PlaylistDownload::SegmentResult PlaylistDownload::FetchSegment(const HlsSegment& segment,
                                                               int index) {
  const QString path = SegmentPath(index);
  const QString temp = path + ".bc";
  if (w_.hlsKey != "m3u8") {
    // A key that a resolver found: the segments are AES in ECB mode.
    const SegmentResult result = Download(segment.address, temp, false);
    if (result != SegmentResult::Fetched) return result;
    const QString decrypted = path + ".de";
    try {
      AesDecryptFile(temp, decrypted, w_.hlsKey, AesKeyKind::Aes128);
    } catch (const AesError& error) {
      w_.log(QStringLiteral("分段解密出错: ") + QString::fromLocal8Bit(error.what()), 3);
      QFile marker(decrypted);  // counts as fetched: an empty segment file still marks its index
      marker.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    QFile::remove(temp);
    return Publish(decrypted, path) ? SegmentResult::Fetched : SegmentResult::Failed;
  }
  switch (segment.encryption.method) {
    case HlsEncryption::Method::None:
      break;
    case HlsEncryption::Method::Unsupported:
      w_.log(QStringLiteral("不支持的m3u8加密方式: ") + platform::FromAnsi(segment.encryption.methodText), 1);
      return SegmentResult::Fatal;
    case HlsEncryption::Method::Aes128: {
      QByteArray key;
      if (!KeyFor(segment.encryption, &key)) return SegmentResult::Failed;
      const SegmentResult result = Download(segment.address, temp, true);
      if (result != SegmentResult::Fetched) return result;
      QFile encrypted(temp);
      const std::optional<QByteArray> plain =
          encrypted.open(QIODevice::ReadOnly)
              ? DecryptHlsSegment(encrypted.readAll(), key, SegmentIv(segment))
              : std::nullopt;
      encrypted.close();
      if (!plain) {
        QFile::remove(temp);
        w_.log(QStringLiteral("分段解密失败,密钥或数据有误"), 1);
        return SegmentResult::Fatal;
      }
      if (!encrypted.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
          encrypted.write(*plain) != plain->size()) {
        QFile::remove(temp);
        return SegmentResult::Failed;
      }
      encrypted.close();
      return Publish(temp, path) ? SegmentResult::Fetched : SegmentResult::Failed;
    }
  }
  const SegmentResult result = Download(segment.address, temp, true);
  if (result != SegmentResult::Fetched) return result;
  return Publish(temp, path) ? SegmentResult::Fetched : SegmentResult::Failed;
}

PlaylistDownload::SegmentResult PlaylistDownload::Download(const QByteArray& address,
                                                           const QString& path,
                                                           bool countProgress) {
  const std::optional<QByteArray> normalised = service::NormaliseAddress(address);
  if (!normalised) return SegmentResult::Failed;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return SegmentResult::Failed;
  platform::HttpRequest request;
  request.url = *normalised;
  request.userAgent = countProgress ? kPlainSegmentAgent : kEncryptedSegmentAgent;
  request.accept = "*/*";
  request.cookies = w_.cookies.jar;
  request.silenceLimitSeconds = kSegmentSilenceSeconds;
  request.proxy = service::ProxyForRequest(service::CurrentProxySettings(),
                                           service::ProxyConnectionValue::Include);
  platform::HttpClient& client = segmentClient_;
  platform::HttpEvents events;
  qint64 counted = 0;
  qint64 received = 0;
  events.dataReceived = [&](QByteArrayView chunk) {
    received += chunk.size();
    if (w_.stopped() || received > kLargestSegment) return client.Abort();
    w_.limiter.Draw(chunk.size(), w_.stopped);
    if (countProgress) {
      w_.task.Done += chunk.size();
      counted += chunk.size();
    }
  };
  events.tick = [&] {
    if (w_.stopped()) client.Abort();
  };
  const platform::HttpResult answer = client.Perform(request, &file, events);
  file.close();
  if (received > kLargestSegment) {
    QFile::remove(path);
    w_.task.Done -= counted;
    w_.log(QStringLiteral("分段过大,不是视频分段: ") + platform::FromAnsi(address), 1);
    return SegmentResult::Fatal;
  }
  if (answer.end == platform::HttpEnd::Normal && service::IsAcceptedStatus(answer.status))
    return SegmentResult::Fetched;
  w_.task.Done -= counted;  // a failed segment is fetched again from its start
  QFile::remove(path);
  return w_.stopped() ? SegmentResult::Stopped : SegmentResult::Failed;
}

}  // namespace engine
