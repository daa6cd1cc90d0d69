/*
 * Implements the steps the site resolvers share: fetching an address with repeated tries, taking
 * the text between the task's Base64 markers, and writing found addresses into the worker.
 * FillAddresses replaces the address list while InsertAtFront puts new entries before it. Both go
 * through Copies, which drops blank results, repeats each trimmed result and caps the list, so
 * neither touches the worker when nothing usable was found.
 */
#include "engine/resolvers/resolver_steps.h"

#include "engine/pages/text_extract.h"

namespace engine::resolvers {
namespace {

// A site answer lists a few addresses; one that lists thousands, or resolvers that put their finds
// in front again and again on one entry, must not leave the walk a list without end.
constexpr qsizetype kMostAddresses = 100;

tasks::AddressLines Copies(const QList<QByteArray>& results, int copies) {
  tasks::AddressLines lines;
  for (const QByteArray& result : results)
    if (!result.trimmed().isEmpty()) lines.append(tasks::AddressLines(copies, result.trimmed()));
  // With three results and copies 40 there are 120 lines; mid keeps the first 100, so the third
  // result keeps only 20 copies.
  return lines.mid(0, kMostAddresses);
}

}  // namespace

QByteArray Decoded(const QByteArray& field) { return QByteArray::fromBase64(field.trimmed()); }

bool FetchWithTries(ResolverWorker& w, const QByteArray& address, int tries, QByteArray* text,
                    const QByteArray& referer) {
  // A blank address returns false at once, so no try is spent on it.
  if (address.trimmed().isEmpty()) return false;
  for (int attempt = 0; attempt < tries; ++attempt)
    if (w.fetch(address, text, referer, w.userAgent, PageVariant::General)) return true;
  return false;
}

bool FetchWithTries(ResolverWorker& w, const QByteArray& address, int tries, QByteArray* text,
                    const QByteArray& referer, PageVariant variant) {
  if (address.trimmed().isEmpty()) return false;
  for (int attempt = 0; attempt < tries; ++attempt)
    if (w.fetch(address, text, referer, {}, variant)) return true;
  return false;
}

QByteArray BetweenTaskMarkers(const ResolverWorker& w, const QByteArray& text) {
  return FirstBetween(text, Decoded(w.task.StartMark.get()), Decoded(w.task.EndMark.get()));
}

void FillAddresses(ResolverWorker& w, const QList<QByteArray>& results, int copies) {
  const tasks::AddressLines lines = Copies(results, copies);
  if (lines.isEmpty()) return;
  w.addresses = lines;
  w.address = lines.first();
}

void InsertAtFront(ResolverWorker& w, const QList<QByteArray>& results, int copies) {
  const tasks::AddressLines lines = Copies(results, copies);
  if (lines.isEmpty()) return;
  // The cap is applied again after joining, so the oldest entries at the end are the ones dropped.
  w.addresses = (lines + w.addresses).mid(0, kMostAddresses);
  w.address = lines.first();
}

void InsertAtFront(ResolverWorker& w, const QByteArray& result, int copies) {
  InsertAtFront(w, QList<QByteArray>{result}, copies);
}

}  // namespace engine::resolvers
