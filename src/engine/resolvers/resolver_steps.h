#pragma once

#include <QByteArray>
#include <QList>

#include "engine/resolvers/resolver_worker.h"

// The steps every resolver is made of: fetch with tries, extract, write back.
namespace engine::resolvers {

inline constexpr int kUsualTries = 4;

// A recipe field that holds the Base64 form of its text.
QByteArray Decoded(const QByteArray& field);

// Fetches with the task's agent until a try succeeds; false after `tries` failures.
bool FetchWithTries(ResolverWorker& w, const QByteArray& address, int tries, QByteArray* text,
                    const QByteArray& referer = {});
// The variant's own agent instead of the task's.
bool FetchWithTries(ResolverWorker& w, const QByteArray& address, int tries, QByteArray* text,
                    const QByteArray& referer, PageVariant variant);

// The first text between the task's start and end markers.
QByteArray BetweenTaskMarkers(const ResolverWorker& w, const QByteArray& text);

// The address list becomes each result `copies` times, in order, at most 100 entries; the current
// address its first entry. Nothing found changes nothing.
void FillAddresses(ResolverWorker& w, const QList<QByteArray>& results, int copies);
// `copies` of each result go in front of the address list, in order; the current address becomes
// the first of them. The list keeps its first 100 entries.
void InsertAtFront(ResolverWorker& w, const QList<QByteArray>& results, int copies);
void InsertAtFront(ResolverWorker& w, const QByteArray& result, int copies);

}  // namespace engine::resolvers
