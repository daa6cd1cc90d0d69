#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>

#include "engine/playlist/hls_playlist.h"
#include "engine/playlist/playlist_worker.h"
#include "platform/http/http_client.h"

class QIODevice;

namespace engine {

enum class SegmentResult { Fetched, Failed, Stopped, Fatal, Skipped };

// Waits on the application clock in short slices; false when `stopped` came meanwhile.
bool WaitUnlessStopped(qint64 ms, const std::function<bool()>& stopped);

// What one thread fetches segments with: a client of its own, whose connections are kept, and
// when it must stop.
struct SegmentConnection {
  platform::HttpClient client;
  std::function<bool()> stopped;
};

struct SegmentJob {
  const HlsSegment& segment;
  int index = 0;
  qint64 count = 0;  // segments in the playlist, for the log
  bool live = false;
  // The section that goes before the segment's bytes: it is the first segment of its map.
  const HlsMap* section = nullptr;
};

// Fetches the segments of a playlist into their segment files ("<target>.<index>"), decrypted and
// each made whole before it appears. Threads with a connection each may fetch at once: keys and
// initialisation sections are fetched once and shared.
class SegmentFetcher {
 public:
  explicit SegmentFetcher(PlaylistWorker& worker) : w_(worker) {}

  // One segment, tried again while it fails, until a pause or too many failures in a row; a live
  // one that keeps failing has left the playlist's window and is skipped.
  SegmentResult FetchPatiently(const SegmentJob& job, SegmentConnection& connection);

  QString SegmentPath(int index) const { return w_.targetPath + '.' + QString::number(index); }

 private:
  SegmentResult Fetch(const SegmentJob& job, SegmentConnection& connection);
  // The segment's bytes, decrypted as its key line says, into `path`.
  SegmentResult FetchPlain(const HlsSegment& segment, const QString& path,
                           SegmentConnection& connection);
  // The answer's body into `out`; with a range only the range's bytes, also from a server that
  // sends the whole resource. More than `largest` bytes fail the segment for good.
  SegmentResult Download(const QByteArray& address, const std::optional<HlsByteRange>& range,
                         QIODevice& out, bool countProgress, qint64 largest,
                         SegmentConnection& connection);
  SegmentResult DownloadToFile(const QByteArray& address, const std::optional<HlsByteRange>& range,
                               const QString& path, bool countProgress,
                               SegmentConnection& connection);
  bool KeyFor(const HlsEncryption& encryption, QByteArray* key, SegmentConnection& connection);
  // Plain bytes, or the reason they cannot be had logged; nothing also when they can be had later.
  SegmentResult Decrypt(const HlsEncryption& encryption, const QByteArray& iv, QByteArray* bytes,
                        SegmentConnection& connection);
  SegmentResult SectionOf(const HlsMap& map, QByteArray* section, SegmentConnection& connection);

  PlaylistWorker& w_;
  std::mutex keysMutex_;
  QMap<QByteArray, QByteArray> keys_;      // fetched HLS keys by address
  std::mutex sectionsMutex_;               // taken before keysMutex_ when both are
  QMap<QByteArray, QByteArray> sections_;  // initialisation sections by map identity
};

}  // namespace engine
