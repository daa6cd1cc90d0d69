#include "engine/resolvers/resolve_address.h"

#include <array>

#include "engine/resolvers/site_resolvers.h"

namespace engine {
namespace {

struct SiteRow {
  std::array<const char*, 2> sourceNames;  // UTF-8; unused places are null
  std::array<const char*, 2> sourceKeys;
  void (*resolve)(ResolverWorker&);

  bool Matches(const QString& name, const QByteArray& key) const {
    for (const char* each : sourceNames)
      if (each && name == QString::fromUtf8(each)) return true;
    for (const char* each : sourceKeys)
      if (each && key == each) return true;
    return false;
  }
};

// In the order the sites are looked at; a task may match more than one row.
constexpr SiteRow kSites[] = {
    {{"奇艺网"}, {"QIYI"}, resolvers::ResolveQiyi},
    {{"搜狐高清", "搜狐"}, {"SOHUHD", "SOHU"}, resolvers::ResolveSohu},
    {{"搜狐视频"}, {"SOHUTV"}, resolvers::ResolveSohuTv},
    {{"中国网络电视台"}, {"CNTV"}, resolvers::ResolveCntv},
    {{"优酷网"}, {"YOUKU"}, resolvers::ResolveYouku},
    {{"优酷高清"}, {"YOUKUHD"}, resolvers::ResolveYoukuHd},
    {{"土豆网"}, {"TUDUO", "TUDOU"}, resolvers::ResolveTudou},
    {{"PPTV"}, {}, resolvers::ResolvePptv},
    {{"激动网"}, {"JOY"}, resolvers::ResolveJoy},
    {{"乐视网"}, {"LETV"}, resolvers::ResolveLetv},
    {{"音悦台"}, {"YINYUETAI"}, resolvers::ResolveYinyuetai},
    {{"17173播客"}, {"17173"}, resolvers::Resolve17173},
    {{"新浪网"}, {"SINA"}, resolvers::ResolveSina},
    {{"华数TV"}, {"WASU"}, resolvers::ResolveWasu},
    {{"迅雷看看", "响巢看看"}, {"XUNLEI"}, resolvers::ResolveXunlei},
    {{"暴风影音"}, {"BAOFENG"}, resolvers::ResolveBaofeng},
    {{"爱课程"}, {"AIKECHEN"}, resolvers::ResolveAikechen},
    {{"51CTO学院"}, {"51cto"}, resolvers::ResolveCto51},
    {{"芒果TV"}, {"HUNAN"}, resolvers::ResolveHunan},
    {{"哔哩哔哩"}, {"BILIBILI"}, resolvers::ResolveBilibili},
};

}  // namespace

void ResolveAddress(ResolverWorker& w, const QString& cookieSite) {
  const QString name = w.task.SourceName.get();
  const QByteArray key = w.task.SourceKey.get();
  for (const SiteRow& row : kSites) {
    if (!row.Matches(name, key)) continue;
    // A site's answer that cannot be read must not end the worker: it goes on with what it had.
    try {
      row.resolve(w);
    } catch (...) {
    }
  }
  if (!cookieSite.isEmpty() && name == cookieSite) resolvers::ResolvePortalCookie(w);
}

}  // namespace engine
