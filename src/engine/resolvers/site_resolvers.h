#pragma once

#include "engine/resolvers/resolver_worker.h"

// One function per site; each reads the task's recipe and writes what it found back into the
// worker, and leaves the addresses as they were when it finds nothing.
namespace engine::resolvers {

void ResolveQiyi(ResolverWorker& w);
void ResolveSohu(ResolverWorker& w);
void ResolveSohuTv(ResolverWorker& w);
void ResolveCntv(ResolverWorker& w);
void ResolveYouku(ResolverWorker& w);
void ResolveYoukuHd(ResolverWorker& w);
void ResolveTudou(ResolverWorker& w);
void ResolvePptv(ResolverWorker& w);
void ResolveJoy(ResolverWorker& w);
void ResolveLetv(ResolverWorker& w);
void ResolveYinyuetai(ResolverWorker& w);
void Resolve17173(ResolverWorker& w);
void ResolveSina(ResolverWorker& w);
void ResolveWasu(ResolverWorker& w);
void ResolveXunlei(ResolverWorker& w);
void ResolveBaofeng(ResolverWorker& w);
void ResolveAikechen(ResolverWorker& w);
void ResolveCto51(ResolverWorker& w);
void ResolveHunan(ResolverWorker& w);
void ResolveBilibili(ResolverWorker& w);
void ResolvePortalCookie(ResolverWorker& w);

}  // namespace engine::resolvers
