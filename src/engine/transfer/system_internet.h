#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace engine {

// What the system's own internet access learnt of an address: its status and announced length.
struct SystemAnswer {
  int status = 0;
  qint64 length = -1;  // -1 when none was announced
};

// A GET as the system would make it: the proxy of the environment, fresh from the server,
// redirects followed; only the answer's head is read. Nothing when it failed or `keepGoing`
// turned false.
std::optional<SystemAnswer> SystemInternetHead(const QByteArray& address, const QByteArray& agent,
                                               const std::function<bool()>& keepGoing);

}  // namespace engine
