#include "interrupt_cleanup.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace media {

namespace {

// The handler may only touch these: a fixed buffer and a flag.
char armedPath[4096];
volatile std::sig_atomic_t armed = 0;

extern "C" void RemoveAndDie(int signal) {
  if (armed) unlink(armedPath);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void InstallInterruptCleanup() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, RemoveAndDie);
}

void ArmInterruptCleanup(const std::string& path) {
  armed = 0;
  if (path.size() >= sizeof armedPath) return;
  std::memcpy(armedPath, path.c_str(), path.size() + 1);
  armed = 1;
}

void DisarmInterruptCleanup() { armed = 0; }

}  // namespace media
