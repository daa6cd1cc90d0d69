// Sites whose renewal answer lists the segment's address among others: by order, by item or as
// an XML document.
#include "engine/pages/text_extract.h"
#include "engine/resolvers/resolver_steps.h"
#include "engine/resolvers/site_resolvers.h"
#include "platform/locale_codepage.h"

namespace engine::resolvers {
namespace {

constexpr int k17173Copies = 3;
constexpr int kLetvCopies = 5;
constexpr int kYinyuetaiCopies = 5;
constexpr int kYinyuetaiTries = 11;

}  // namespace

void ResolveJoy(ResolverWorker& w) {
  QByteArray answer;
  if (!FetchWithTries(w, w.task.RenewUrl.get().trimmed(), kUsualTries, &answer)) return;
  const QByteArray host = XmlElement(answer, "hostpath");
  const QByteArray path = XmlElement(answer, "url");
  if (host.isEmpty() || path.isEmpty()) return;
  // Host and path are joined with nothing between them.
  InsertAtFront(w, host + path, 1);
}

void ResolveLetv(ResolverWorker& w) {
  const QByteArray start = Decoded(w.task.StartMark.get());
  const QByteArray end = Decoded(w.task.EndMark.get());
  const QByteArray badAnswer = Decoded(w.task.HitParam.get());
  QByteArray answer;
  // A failed fetch leaves the answer empty, so it lacks the end marker and falls through to the
  // parsing service.
  FetchWithTries(w, Decoded(w.task.RenewUrl.get()), kUsualTries, &answer);
  // An answer without the end marker, or with the site's bad-answer marker, is asked of the
  // parsing service instead.
  if (end.isEmpty() || !answer.contains(end) || (!badAnswer.isEmpty() && answer.contains(badAnswer))) {
    answer.clear();
    // Only a failed service fetch ends the resolve; the service's answer is not checked against
    // the markers again.
    if (!FetchWithTries(w, w.serviceRenewal(), kUsualTries, &answer)) return;
  }
  // Every piece between the start and end markers goes into the list, each five times.
  FillAddresses(w, AllBetweenSlashFixed(answer, start, end), kLetvCopies);
}

void ResolveYinyuetai(ResolverWorker& w) {
  if (w.alive(Liveness::WorkerHead, platform::ToAnsi(w.task.LastUrl.get()))) return;
  const QByteArray renewal = Decoded(w.task.RenewUrl.get());
  // At most 11 fetches; an address is taken only once it answers the worker's HEAD probe, and if
  // none does the list stays untouched.
  for (int attempt = 0; attempt < kYinyuetaiTries; ++attempt) {
    QByteArray answer;
    if (!w.fetch(renewal, &answer, {}, w.userAgent, PageVariant::General)) continue;
    const QByteArray address = JsonString(answer, "url").replace("\\/", "/");
    if (!address.isEmpty() && w.alive(Liveness::WorkerHead, address)) {
      InsertAtFront(w, address, kYinyuetaiCopies);
      return;
    }
  }
}

void Resolve17173(ResolverWorker& w) {
  QByteArray answer;
  if (!FetchWithTries(w, Decoded(w.task.RenewUrl.get()), kUsualTries, &answer)) return;
  const QByteArray list = BetweenTaskMarkers(w, answer);
  // The -1 turns SegmentNo, which counts from 1, into the index handed to NthItem; items are split
  // by the task's split mark.
  QByteArray item = NthItem(list, Decoded(w.task.SplitMark.get()), qint64(w.task.SegmentNo) - 1);
  FillAddresses(w, {item.replace("&amp;", "&")}, k17173Copies);
}

void ResolveSina(ResolverWorker& w) {
  QByteArray answer;
  if (!FetchWithTries(w, Decoded(w.task.RenewUrl.get()), kUsualTries, &answer)) return;
  FillAddresses(w, {OrderedDurl(answer, w.task.SegmentNo)}, 1);
}

void ResolveBilibili(ResolverWorker& w) {
  QByteArray answer;
  // The renewal fetch sends the task's document referer.
  if (!FetchWithTries(w, w.task.RenewUrl.get().trimmed(), kUsualTries, &answer,
                      w.task.DocReferer.get()))
    return;
  FillAddresses(w,
                AllBetweenInSections(answer, Decoded(w.task.StartMark.get()),
                                     Decoded(w.task.EndMark.get())),
                1);
}

void ResolvePortalCookie(ResolverWorker& w) {
  // Sets only the worker's cookie, without making any request; an empty value keeps the cookie it
  // had.
  const QByteArray cookie = Decoded(w.task.RenewUrl.get());
  if (!cookie.isEmpty()) w.cookie = cookie;
}

}  // namespace engine::resolvers
