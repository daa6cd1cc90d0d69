// The maker's service for tests and the demo: listens on 127.0.0.1 on a free port and prints
// "port <number>" on its first output line.
#include <httplib.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "behaviour_rules.h"
#include "control_endpoints.h"
#include "media_host.h"
#include "request_log.h"

namespace {

constexpr size_t kThreads = 32;  // stalled answers hold a thread each

int Usage() {
  std::cerr << "usage: maker-service --media <folder>\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path mediaFolder;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--media" && i + 1 < argc)
      mediaFolder = argv[++i];
    else
      return Usage();
  }
  if (mediaFolder.empty() || !std::filesystem::is_directory(mediaFolder)) return Usage();

  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  maker::RuleBook rules;
  maker::RequestLog log;
  maker::RegisterControlEndpoints(server, rules, log);
  maker::RegisterMediaHost(server, mediaFolder, rules);

  const int port = server.bind_to_any_port("127.0.0.1");
  if (port < 0) {
    std::cerr << "maker-service: cannot listen on 127.0.0.1\n";
    return 1;
  }
  std::cout << "port " << port << std::endl;
  return server.listen_after_bind() ? 0 : 1;
}
