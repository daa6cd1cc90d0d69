#pragma once

#include <QByteArray>

#include "engine/resolvers/resolver_worker.h"

namespace engine {

// Runs the resolver of every site row the task matches (by its source name or its source key),
// in the rows' order. `cookieSite` names the portal whose renewal text is the worker's cookie.
void ResolveAddress(ResolverWorker& w, const QString& cookieSite);

}  // namespace engine
