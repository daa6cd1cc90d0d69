#pragma once

#include <QByteArray>
#include <QString>

namespace engine {

enum class SourceFamily {
  Other,
  Xunlei,
  Sohu,
  Bilibili,
  Aikechen,
  Baofeng,
  Weibo,
  Qiyi,
  Youku,
  Letv,
  Qq,
  Netease,
  Pptv,
};

// The family of a task, by its display name or its source key (exact comparison).
SourceFamily FamilyOf(const QString& sourceName, const QByteArray& sourceKey);

// Sources whose addresses skip the address and liveness probes.
bool IsUnprobedSource(SourceFamily family, const QByteArray& streamKind);
// Sources whose temporary files are resumed without a resume probe.
bool IsTrustedRangeSource(SourceFamily family, const QByteArray& streamKind);
// A live FLV or MP4 stream, recorded until paused or ended.
bool IsLiveFile(const QByteArray& streamKind);

}  // namespace engine
