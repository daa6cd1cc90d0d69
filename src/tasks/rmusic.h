#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

#include "tasks/locked.h"

namespace tasks {

// Flags are 32-bit integers: 0 clear, -1 set.
inline constexpr qint32 kFlagClear = 0;
inline constexpr qint32 kFlagSet = -1;
using Flag = std::atomic<qint32>;

inline constexpr qint32 kNoSegmentNo = 10000;

// An address list: lines of 8-bit text. The worker that runs a task edits the very same list.
using AddressLines = QList<QByteArray>;

// One media segment of the album. Texts and address lists are guarded by the record's mutex;
// flags and progress counters are atomics.
struct Rmusic {
  Rmusic() = default;
  Rmusic(const Rmusic&) = delete;
  Rmusic& operator=(const Rmusic&) = delete;

  mutable std::mutex mutex;

  qint32 Id = 0;
  Locked<QString> FileBase{mutex};
  Locked<QString> Title{mutex};
  Locked<QString> SourceName{mutex};
  Locked<AddressLines> Addresses{mutex};
  Locked<AddressLines> AltAddresses{mutex};
  Locked<QString> LastUrl{mutex};
  Locked<QString> ClipId{mutex};
  Locked<QString> PageUrl{mutex};
  Locked<QByteArray> Ext{mutex};
  Locked<QString> CurrentUrl{mutex};
  Locked<QString> Status{mutex};
  std::atomic<qint64> TotalSize{-1};
  std::atomic<qint64> Done{-1};
  std::atomic<qint64> LastDone{0};
  Flag PauseRequest{kFlagClear};
  Locked<QString> LastStatusCode{mutex};
  qint32 WorkerParam = 0;
  Locked<QString> Referer{mutex};
  Locked<QString> NoResume{mutex};
  Locked<QString> UserAgent{mutex};
  QStringList SpeedSamples;  // UI thread only (refresh tick)
  Flag Stopping{kFlagClear};
  Flag WorkerAttached{kFlagClear};
  Locked<QByteArray> RenewUrl{mutex};
  Locked<QByteArray> EndMark{mutex};
  Locked<QByteArray> StartMark{mutex};
  Locked<QByteArray> Suffix{mutex};
  Locked<QByteArray> SplitMark{mutex};
  qint32 SegmentNo = kNoSegmentNo;
  Flag ExternalStop{kFlagClear};
  Locked<QByteArray> KeyParam{mutex};
  Locked<QByteArray> SourceKey{mutex};
  Locked<QByteArray> Quality{mutex};
  Locked<QByteArray> SubtitleUrl{mutex};
  Locked<QByteArray> SwfUrl{mutex};
  Locked<QByteArray> CheckAgent{mutex};
  Locked<QByteArray> StreamKind{mutex};
  Locked<QByteArray> PicUrl{mutex};
  Locked<QByteArray> XrParam{mutex};
  Locked<QByteArray> RenewBase{mutex};
  Locked<QByteArray> HitParam{mutex};
  Locked<QByteArray> Cookie{mutex};
  qint64 ChunkSize = -1;
  Locked<QByteArray> DocReferer{mutex};
};

}  // namespace tasks
