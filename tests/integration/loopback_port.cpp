/*
 * Finds a loopback TCP port by binding a socket to port 0, so the kernel picks one, and reading it
 * back with getsockname; the socket is closed before returning, so the port is free only at that
 * moment.
 */
#include "loopback_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace integration {

int FreeLoopbackPort() {
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = sock >= 0 && bind(sock, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                     getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  if (sock >= 0) close(sock);
  if (!bound) throw std::runtime_error("no free loopback port");
  return ntohs(address.sin_port);
}

}  // namespace integration
