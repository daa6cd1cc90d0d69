/*
 * Fetches one HLS segment into a file of its own, with an initialisation section put before it
 * when the job carries one, and retries failed fetches with growing pauses. FetchPatiently repeats
 * Fetch. Fetch gets the section through SectionOf, which keeps it per map identity, downloads the
 * body through DownloadToFile and Download over the caller's connection, and decrypts it. A
 * resolver's key decrypts the file as a whole; otherwise the playlist's AES-128 key comes through
 * KeyFor, which keeps it per key address. The result is then published under the segment path by a
 * rename. Mutexes guard the section and key stores because recorded playlists fetch segments from
 * several threads at once. Bytes are added to the task's done count as they are kept, and
 * subtracted again when that download fails.
 */
#include "engine/playlist/segment_fetcher.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include "engine/playlist/aes_values.h"
#include "platform/clock.h"
#include "platform/locale_codepage.h"
#include "platform/replace_file.h"
#include "service/address_escaping.h"
#include "service/proxy_settings.h"
#include "service/request_profile.h"

namespace engine {
namespace {

constexpr int kLiveSegmentTries = 3;
constexpr int kSegmentTriesInARow = 10;
// The pause between tries starts at one second and doubles up to this cap, giving 1, 2, 4, 8, 8, …
// seconds.
constexpr qint64 kLongestSegmentPauseMs = 8000;
constexpr int kSegmentSilenceSeconds = 30;
constexpr qint64 kCopyChunk = 1 << 20;
// Segments are seconds of video; an answer that goes on past this is no segment.
constexpr qint64 kLargestSegment = qint64{1} << 30;
// An initialisation section describes the tracks; it holds no media.
constexpr qint64 kLargestSection = qint64{16} << 20;
// Sent when progress is counted, which is the FetchPlain path; the other agent goes with
// resolver-key segments and with initialisation sections.
constexpr char kPlainSegmentAgent[] =
    "Mozilla/5.0 (Windows NT 6.3; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/32.0.1700.102 Safari/537.36";
constexpr char kEncryptedSegmentAgent[] =
    "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:26.0) Gecko/20100101";

// Where the body of a 206 answer starts: "bytes <first>-<last>/<size>"; -1 when it does not read.
qint64 FirstByteOf(const QByteArray& contentRange) {
  const QByteArray value = contentRange.trimmed();
  if (!value.startsWith("bytes ")) return -1;
  bool number = false;
  // For "bytes 100-199/1000" the dash is at index 9, so mid(6, 3) reads "100" and the result is
  // 100.
  const qint64 first = value.mid(6, value.indexOf('-') - 6).trimmed().toLongLong(&number);
  return number ? first : -1;
}

// A file appears whole or not at all: written beside it, then renamed.
bool Publish(const QString& written, const QString& path) {
  return platform::ReplaceFile(written, path);
}

// `section` put before the bytes of the file at `path`.
bool Prepend(const QByteArray& section, const QString& path) {
  QFile body(path);
  QFile joined(path + ".in");
  if (!body.open(QIODevice::ReadOnly) || !joined.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      joined.write(section) != section.size())
    return false;
  while (!body.atEnd()) {
    const QByteArray chunk = body.read(kCopyChunk);
    if (joined.write(chunk) != chunk.size()) return false;
  }
  // Closed before publishing, so its buffered bytes are written out before the file replaces
  // `path`.
  joined.close();
  return Publish(joined.fileName(), path);
}

}  // namespace

bool WaitUnlessStopped(qint64 ms, const std::function<bool()>& stopped) {
  // Sleeps in steps of at most 100 ms, so a stop is seen within about a tenth of a second; a 250
  // ms wait sleeps 100, 100 and then 50. Stop is checked once more after the loop, so a stop that
  // came during the last step still counts.
  for (qint64 waited = 0; waited < ms && !stopped(); waited += 100)
    platform::AppClock().SleepMs(std::min<qint64>(100, ms - waited));
  return !stopped();
}

SegmentResult SegmentFetcher::FetchPatiently(const SegmentJob& job, SegmentConnection& connection) {
  qint64 pauseMs = 1000;
  // Only Failed is retried. Fetched, Skipped, Fatal and Stopped from Fetch go straight back to the
  // caller.
  for (int tries = 1;; ++tries) {
    if (connection.stopped()) return SegmentResult::Stopped;
    const SegmentResult result = Fetch(job, connection);
    if (result != SegmentResult::Failed) return result;
    // A live segment is skipped after its third failure, having waited 1 s and then 2 s between
    // tries.
    if (job.live && tries >= kLiveSegmentTries) {
      w_.log(QStringLiteral("直播分段已无法获取,跳过: ") + platform::FromAnsi(job.segment.address),
             3);
      return SegmentResult::Skipped;
    }
    // A recorded segment is Fatal after its tenth failure, which comes after nine pauses.
    if (tries >= kSegmentTriesInARow) {
      w_.log(QStringLiteral("第%1/%2个分段多次下载失败,已下载的分段已保存,稍后可继续下载")
                 .arg(job.index + 1)
                 .arg(job.count),
             1);
      return SegmentResult::Fatal;
    }
    if (!WaitUnlessStopped(pauseMs, connection.stopped)) return SegmentResult::Stopped;
    pauseMs = std::min(pauseMs * 2, kLongestSegmentPauseMs);
  }
}

SegmentResult SegmentFetcher::Fetch(const SegmentJob& job, SegmentConnection& connection) {
  QByteArray section;
  // The section is fetched first, so a section that fails ends this try before any body is
  // downloaded.
  if (job.section) {
    const SegmentResult result = SectionOf(*job.section, &section, connection);
    if (result != SegmentResult::Fetched) return result;
  }
  const QString path = SegmentPath(job.index);
  // The body is written to a ".bc" file beside the segment path and only renamed onto it when
  // whole, so a segment file that exists is complete.
  const QString temp = path + ".bc";
  if (w_.hlsKey != "m3u8") {
    // A key that a resolver found: the segments are AES in ECB mode.
    const SegmentResult result =
        DownloadToFile(job.segment.address, job.segment.range, temp, false, connection);
    if (result != SegmentResult::Fetched) return result;
    const QString decrypted = path + ".de";
    try {
      AesDecryptFile(temp, decrypted, w_.hlsKey, AesKeyKind::Aes128);
    } catch (const AesError& error) {
      w_.log(QStringLiteral("分段解密出错: ") + QString::fromLocal8Bit(error.what()), 3);
      QFile marker(decrypted);  // counts as fetched: an empty segment file still marks its index
      marker.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    // The encrypted download is removed whether or not decryption succeeded.
    QFile::remove(temp);
    // The section was already decrypted in SectionOf, so it is joined after decryption and the
    // resolver key never touches it.
    if (!section.isEmpty() && !Prepend(section, decrypted)) return SegmentResult::Failed;
    return Publish(decrypted, path) ? SegmentResult::Fetched : SegmentResult::Failed;
  }
  const SegmentResult result = FetchPlain(job.segment, temp, connection);
  if (result != SegmentResult::Fetched) return result;
  if (!section.isEmpty() && !Prepend(section, temp)) {
    QFile::remove(temp);
    return SegmentResult::Failed;
  }
  return Publish(temp, path) ? SegmentResult::Fetched : SegmentResult::Failed;
}

SegmentResult SegmentFetcher::FetchPlain(const HlsSegment& segment, const QString& path,
                                         SegmentConnection& connection) {
  const SegmentResult result =
      DownloadToFile(segment.address, segment.range, path, true, connection);
  if (result != SegmentResult::Fetched || segment.encryption.method == HlsEncryption::Method::None)
    return result;
  // The whole download is read into memory, decrypted there and then written back over the same
  // path.
  QFile file(path);
  QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  file.close();
  const SegmentResult decrypted =
      Decrypt(segment.encryption, SegmentIv(segment), &bytes, connection);
  if (decrypted == SegmentResult::Fetched &&
      file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size())
    return SegmentResult::Fetched;
  // On any failure the file is removed so it cannot be published. A decryption that succeeded but
  // could not be written back becomes Failed and is retried; Fatal or Stopped from Decrypt pass
  // through unchanged.
  QFile::remove(path);
  return decrypted == SegmentResult::Fetched ? SegmentResult::Failed : decrypted;
}

SegmentResult SegmentFetcher::Decrypt(const HlsEncryption& encryption, const QByteArray& iv,
                                      QByteArray* bytes, SegmentConnection& connection) {
  // Only AES-128 goes on to fetch a key. An unsupported method is Fatal, which FetchPatiently does
  // not retry.
  switch (encryption.method) {
    case HlsEncryption::Method::None:
      return SegmentResult::Fetched;
    case HlsEncryption::Method::Unsupported:
      w_.log(QStringLiteral("不支持的m3u8加密方式: ") + platform::FromAnsi(encryption.methodText),
             1);
      return SegmentResult::Fatal;
    case HlsEncryption::Method::Aes128:
      break;
  }
  QByteArray key;
  // A key that cannot be had is Failed, so the segment is tried again. Data that will not decrypt
  // with a key in hand is Fatal.
  if (!KeyFor(encryption, &key, connection)) return SegmentResult::Failed;
  const std::optional<QByteArray> plain = DecryptHlsSegment(*bytes, key, iv);
  if (!plain) {
    w_.log(QStringLiteral("分段解密失败,密钥或数据有误"), 1);
    return SegmentResult::Fatal;
  }
  *bytes = *plain;
  return SegmentResult::Fetched;
}

SegmentResult SegmentFetcher::SectionOf(const HlsMap& map, QByteArray* section,
                                        SegmentConnection& connection) {
  // The lock is held across the whole download. Threads that need the same map wait for the first
  // fetch and then read the stored bytes instead of each downloading it; sections of different
  // maps are also fetched one at a time.
  const std::lock_guard lock(sectionsMutex_);
  const QByteArray identity = MapIdentity(map);
  if (const auto known = sections_.constFind(identity); known != sections_.cend()) {
    *section = *known;
    return SegmentResult::Fetched;
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const SegmentResult fetched =
      Download(map.address, map.range, buffer, false, kLargestSection, connection);
  if (fetched != SegmentResult::Fetched) return fetched;
  QByteArray bytes = buffer.data();
  const SegmentResult decrypted = Decrypt(map.encryption, MapIv(map), &bytes, connection);
  if (decrypted != SegmentResult::Fetched) return decrypted;
  // An empty section is Failed and is not stored, so the next try fetches it again.
  if (bytes.isEmpty()) return SegmentResult::Failed;
  sections_.insert(identity, bytes);
  *section = bytes;
  return SegmentResult::Fetched;
}

bool SegmentFetcher::KeyFor(const HlsEncryption& encryption, QByteArray* key,
                            SegmentConnection& connection) {
  // Held while the key is fetched, so segments that share a key address fetch it once.
  const std::lock_guard lock(keysMutex_);
  if (const auto known = keys_.constFind(encryption.keyAddress); known != keys_.cend()) {
    *key = *known;
    return true;
  }
  QByteArray fetched;
  // A key is 16 raw bytes: one that happens to start like gzip is no compressed answer.
  if (encryption.keyAddress.isEmpty() ||
      !FetchPage(encryption.keyAddress, &fetched, {}, {}, PageVariant::Playlist, w_.cookies,
                 connection.stopped, service::BodyForm::Raw) ||
      fetched.size() != 16)
    return false;
  keys_.insert(encryption.keyAddress, fetched);
  *key = fetched;
  return true;
}

SegmentResult SegmentFetcher::DownloadToFile(const QByteArray& address,
                                             const std::optional<HlsByteRange>& range,
                                             const QString& path, bool countProgress,
                                             SegmentConnection& connection) {
  QFile file(path);
  // Truncated, so a retry never keeps bytes from an earlier try.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return SegmentResult::Failed;
  const SegmentResult result =
      Download(address, range, file, countProgress, kLargestSegment, connection);
  file.close();
  // A partial file is removed so that what a failed try left behind is never taken for a segment.
  if (result != SegmentResult::Fetched) QFile::remove(path);
  return result;
}

SegmentResult SegmentFetcher::Download(const QByteArray& address,
                                       const std::optional<HlsByteRange>& range, QIODevice& out,
                                       bool countProgress, qint64 largest,
                                       SegmentConnection& connection) {
  const std::optional<QByteArray> normalised = service::NormaliseAddress(address);
  if (!normalised) return SegmentResult::Failed;
  // A declared range longer than the limit is Fatal before any request is sent: the limit is 1 GiB
  // for segments and 16 MiB for sections.
  if (range && range->length > largest) {
    w_.log(QStringLiteral("分段过大,不是视频分段: ") + platform::FromAnsi(address), 1);
    return SegmentResult::Fatal;
  }
  platform::HttpRequest request;
  request.url = *normalised;
  request.userAgent = countProgress ? kPlainSegmentAgent : kEncryptedSegmentAgent;
  request.accept = "*/*";
  request.cookies = w_.cookies.jar;
  request.silenceLimitSeconds = kSegmentSilenceSeconds;
  request.proxy = service::ProxyForRequest(service::CurrentProxySettings(),
                                           service::ProxyConnectionValue::Include);
  // HTTP ranges are inclusive: offset 1000 with length 500 asks for bytes 1000-1499.
  if (range) request.range = platform::HttpRange{range->offset, range->offset + range->length - 1};
  platform::HttpClient& client = connection.client;
  // The part of the body that is kept: all of it, or the range's bytes, which begin `skip` bytes in
  // when the server ignored the range and sends the whole resource.
  qint64 skip = 0;
  const qint64 keep = range ? range->length : largest;
  bool wrongRange = false;
  bool tooLarge = false;
  bool writeFailed = false;
  bool wholeResource = false;
  bool rangeIn = false;  // ended by us once the range was in
  qint64 received = 0;
  qint64 kept = 0;
  int status = 0;  // an answer we end early reports none of its own
  platform::HttpEvents events;
  events.headersEnd = [&](const platform::ResponseHead& head) {
    status = head.status();
    if (!range) return;
    // A 206 that starts at another byte than the one asked for is aborted and becomes Failed. A
    // 200 sends the whole resource, so its first `offset` bytes are skipped.
    if (head.status() == 206 && FirstByteOf(head.Value("Content-Range")) != range->offset) {
      wrongRange = true;
      client.Abort();
    } else if (head.status() == 200) {
      wholeResource = true;
      skip = range->offset;
      // Reading up to the range costs its offset in bytes; past the segment limit that is no
      // segment.
      if (skip + keep > largest) {
        // For example, a range at 900 MiB of 200 MiB in a segment answered with 200 would need
        // 1100 MiB read, which is over the 1 GiB limit.
        tooLarge = true;
        client.Abort();
      }
    }
  };
  events.dataReceived = [&](QByteArrayView chunk) {
    const qint64 at = received;
    received += chunk.size();
    if (connection.stopped()) return client.Abort();
    // These are the chunk's bytes inside [skip, skip + keep) of the body. With skip 1000, keep 500
    // and a chunk at 800 of size 500, from is 200 and to is 500, so body bytes 1000-1299 are
    // written.
    const qint64 from = std::clamp<qint64>(skip - at, 0, chunk.size());
    const qint64 to = std::clamp<qint64>(skip + keep - at, 0, chunk.size());
    if (to > from) {
      if (out.write(chunk.data() + from, to - from) != to - from) {
        writeFailed = true;
        return client.Abort();
      }
      kept += to - from;
      if (countProgress) w_.task.Done += to - from;
    }
    // The limiter is charged for the whole chunk, skipped bytes included.
    w_.limiter.Draw(chunk.size(), connection.stopped);
    // Without a range the limit applies to every received byte; going past it is Fatal.
    if (!range && received > largest) {
      tooLarge = true;
      return client.Abort();
    }
    // Once the range is in nothing more is read: not the rest of a whole resource, nor what a
    // server sends past the range it was asked for (endlessly, maybe). An answer of just the range
    // ends by itself and keeps its connection.
    if (range && kept == keep && (wholeResource || received > keep)) {
      rangeIn = true;
      client.Abort();
    }
  };
  events.tick = [&] {
    // Stop is checked here too, so a pause is seen while no data arrives.
    if (connection.stopped()) client.Abort();
  };
  const platform::HttpResult answer = client.Perform(request, nullptr, events);
  // A transfer that this code aborted after the range was in still counts as ended, unless a stop
  // came meanwhile.
  const bool ended = answer.end == platform::HttpEnd::Normal || (rangeIn && !connection.stopped());
  const bool whole = !range || kept == keep;
  if (ended && whole && !wrongRange && !writeFailed && service::IsAcceptedStatus(status))
    return SegmentResult::Fetched;
  if (countProgress) w_.task.Done -= kept;  // a failed segment is fetched again from its start
  // Too large with a whole resource means the server ignored the range; in both cases the result
  // is Fatal.
  if (tooLarge) {
    w_.log((wholeResource ? QStringLiteral("服务器不支持按范围下载分段: ")
                          : QStringLiteral("分段过大,不是视频分段: ")) +
               platform::FromAnsi(address),
           1);
    return SegmentResult::Fatal;
  }
  if (wrongRange)
    w_.log(QStringLiteral("服务器返回的分段范围不符: ") + platform::FromAnsi(address), 3);
  // Everything else, a wrong range included, is Failed and retried, or Stopped when a stop came.
  return connection.stopped() ? SegmentResult::Stopped : SegmentResult::Failed;
}

}  // namespace engine
