#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "engine/pages/page_fetch.h"
#include "engine/transfer/liveness.h"
#include "platform/deploy_config.h"
#include "tasks/rmusic.h"

namespace engine {

// What a resolver reads of its worker and writes back. It is filled from the worker before the
// resolvers run and taken back after, so a resolver runs, and is tested, without a worker.
struct ResolverWorker {
  explicit ResolverWorker(tasks::Rmusic& record) : task(record) {}

  tasks::Rmusic& task;
  QString albumFolder;     // ends with "/"
  QString serviceBase;     // the parsing service's base address
  platform::SiteKeys siteKeys;
  QString label;           // the worker's log prefix
  QByteArray userAgent;    // the task's agent; empty for the default
  tasks::AddressLines addresses;  // the worker's address list
  QByteArray address;      // the current address

  // Written by the resolvers of some sites.
  QByteArray cookie;       // the cookie text of the worker's requests
  bool cookieStore = false;  // every later request of the worker uses its cookie store
  qint64 contentRangeTotal = 0;
  qint64 segmentedTotal = 0;
  QByteArray swfUrl;
  QByteArray playPath;
  QByteArray hlsKey;
  QByteArray playlist;

  // One page fetch with the worker's cookies; false when it failed.
  std::function<bool(const QByteArray& address, QByteArray* text, const QByteArray& referer,
                     const QByteArray& agent, PageVariant variant)>
      fetch;
  std::function<bool(Liveness probe, const QByteArray& address)> alive;
  // Whether the site's expiry probe finds the address gone.
  std::function<bool(const QByteArray& address)> expired;
  // The file total told by a ranged request's Content-Range; -1 when none.
  std::function<qint64(const QByteArray& address, qint64 rangeEnd)> rangeTotal;
  std::function<void(const QString& text, int level)> log;
  std::function<void(qint64 ms)> sleep;
  // The parsing service's renewal request for the task.
  std::function<QByteArray()> serviceRenewal;
};

}  // namespace engine
