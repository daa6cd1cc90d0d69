/*
 * Maps a task's source to a family by table lookup, then answers per family which sources skip the
 * address probes and which resume without a resume probe. FamilyOf walks kFamilies in order and
 * returns the first row whose display name or key matches exactly. IsUnprobedSource builds on
 * IsTrustedRangeSource, which falls back to IsLiveFile for families outside its list.
 */
#include "engine/run/source_family.h"

#include <array>

namespace engine {
namespace {

// One table row: up to three display names and three keys for a family; an empty string marks an
// unused slot.
struct FamilyNames {
  SourceFamily family;
  std::array<const char*, 3> displayNames;  // empty entries are unused
  std::array<const char*, 3> keys;
};

// Rows are scanned in order, so a name listed in two rows would give the earlier family; the Pptv
// row has no keys and is found only by its display name.
const FamilyNames kFamilies[] = {
    {SourceFamily::Xunlei, {"迅雷看看", "响巢看看", ""}, {"XUNLEI", "", ""}},
    {SourceFamily::Sohu, {"搜狐高清", "搜狐", "搜狐视频"}, {"SOHUHD", "SOHU", "SOHUTV"}},
    {SourceFamily::Bilibili, {"哔哩哔哩", "", ""}, {"BILIBILI", "", ""}},
    {SourceFamily::Aikechen, {"爱课程", "", ""}, {"AIKECHEN", "", ""}},
    {SourceFamily::Baofeng, {"暴风影音", "", ""}, {"BAOFENG", "", ""}},
    {SourceFamily::Weibo, {"新浪微博", "", ""}, {"WEIBO", "", ""}},
    {SourceFamily::Qiyi, {"奇艺网", "", ""}, {"QIYI", "", ""}},
    {SourceFamily::Youku, {"优酷网", "", ""}, {"YOUKU", "", ""}},
    {SourceFamily::Letv, {"乐视网", "", ""}, {"LETV", "", ""}},
    {SourceFamily::Qq, {"QQ", "", ""}, {"QQ", "", ""}},
    {SourceFamily::Netease, {"网易", "", ""}, {"163", "", ""}},
    {SourceFamily::Pptv, {"PPTV", "", ""}, {"", "", ""}},
};

}  // namespace

bool IsLiveFile(const QByteArray& streamKind) {
  return streamKind == "LIVE_FLV" || streamKind == "LIVE_MP4";
}

SourceFamily FamilyOf(const QString& sourceName, const QByteArray& sourceKey) {
  for (const FamilyNames& names : kFamilies) {
    // The `*name` test skips unused slots, so an empty sourceName or sourceKey never matches any
    // row and gives Other.
    for (const char* name : names.displayNames)
      if (*name && sourceName == QString::fromUtf8(name)) return names.family;
    for (const char* key : names.keys)
      if (*key && sourceKey == key) return names.family;
  }
  return SourceFamily::Other;
}

// These five families hold whatever the stream kind; every other family, Other included, holds
// only for a live FLV or MP4 stream.
bool IsTrustedRangeSource(SourceFamily family, const QByteArray& streamKind) {
  switch (family) {
    case SourceFamily::Xunlei:
    case SourceFamily::Aikechen:
    case SourceFamily::Sohu:
    case SourceFamily::Bilibili:
    case SourceFamily::Weibo:
      return true;
    default:
      return IsLiveFile(streamKind);
  }
}

// Baofeng is unprobed, but IsTrustedRangeSource is false for it unless the stream is live.
bool IsUnprobedSource(SourceFamily family, const QByteArray& streamKind) {
  return family == SourceFamily::Baofeng || IsTrustedRangeSource(family, streamKind);
}

}  // namespace engine
