// Sites whose renewal answer holds the address between the task's two markers.
#include "engine/resolvers/resolver_steps.h"
#include "engine/resolvers/site_resolvers.h"
#include "platform/locale_codepage.h"

namespace engine::resolvers {
namespace {

constexpr int kSohuTvTries = 7;

// Fetches the renewal address and takes the text between the markers as the only address.
void ReplaceWithMarkedValue(ResolverWorker& w, const QByteArray& renewal, int tries,
                            const QByteArray& referer = {}) {
  QByteArray answer;
  if (!FetchWithTries(w, renewal, tries, &answer, referer)) return;
  FillAddresses(w, {BetweenTaskMarkers(w, answer)}, 1);
}

}  // namespace

void ResolveSohuTv(ResolverWorker& w) {
  ReplaceWithMarkedValue(w, Decoded(w.task.RenewUrl.get()), kSohuTvTries,
                         platform::ToAnsi(w.task.Referer.get()));
}

void ResolveWasu(ResolverWorker& w) {
  ReplaceWithMarkedValue(w, Decoded(w.task.RenewUrl.get()), kUsualTries);
}

void ResolveHunan(ResolverWorker& w) {
  const QByteArray last = platform::ToAnsi(w.task.LastUrl.get());
  if (w.alive(Liveness::WorkerHead, last) || w.alive(Liveness::SystemLength, last)) return;
  ReplaceWithMarkedValue(w, w.task.RenewUrl.get().trimmed(), kUsualTries);
}

}  // namespace engine::resolvers
