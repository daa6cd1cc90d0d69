// The maker's service for tests and the demo: listens on 127.0.0.1 on a free port and prints
// "port <number>" on its first output line.
#include <httplib.h>
#include <sys/prctl.h>

#include <csignal>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "album_pages.h"
#include "behaviour_rules.h"
#include "catalogue.h"
#include "control_endpoints.h"
#include "fresh_parse.h"
#include "media_host.h"
#include "request_log.h"
#include "site_keys.h"
#include "site_players.h"
#include "site_settings_host.h"

namespace {

constexpr size_t kThreads = 32;  // stalled answers hold a thread each

struct Options {
  std::filesystem::path media;
  std::filesystem::path catalogue;
  std::string salt;
  // An ini file with a [deploy] section; without one, the site players' secrets are empty.
  std::filesystem::path sites;
  int port = 0;  // 0: any free port
  std::filesystem::path portFile;  // also gets the "port" line, for a starter without a pipe
  size_t connectionRate = 0;  // bytes a second each connection carries at most; 0: no limit
};

int Usage() {
  std::cerr << "usage: maker-service --media <folder> [--catalogue <folder> --salt <32 hex>] "
               "[--sites <ini file>] [--port <number>] [--port-file <path>]\n"
               "                     [--connection-rate <bytes per second>]\n";
  return 2;
}

bool IsSalt(const std::string& text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool ReadPort(const std::string& text, int& port) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return error == std::errc() && end == text.data() + text.size() && port > 0 && port < 65536;
}

// A whole number of bytes a second; 0 leaves connections unlimited.
bool ReadRate(const std::string& text, size_t& rate) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
  return error == std::errc() && end == text.data() + text.size();
}

std::optional<Options> ReadOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--media")
      options.media = argv[i + 1];
    else if (option == "--catalogue")
      options.catalogue = argv[i + 1];
    else if (option == "--salt")
      options.salt = argv[i + 1];
    else if (option == "--sites")
      options.sites = argv[i + 1];
    else if (option == "--port-file")
      options.portFile = argv[i + 1];
    else if (option == "--port" && ReadPort(argv[i + 1], options.port))
      continue;
    else if (option == "--connection-rate" && ReadRate(argv[i + 1], options.connectionRate))
      continue;
    else
      return std::nullopt;
  }
  if (argc % 2 == 0 || !std::filesystem::is_directory(options.media)) return std::nullopt;
  // A catalogue needs the salt its fresh parse checks; a salt alone has nothing to sign.
  if (options.catalogue.empty() != options.salt.empty()) return std::nullopt;
  if (!options.catalogue.empty() &&
      (!std::filesystem::is_directory(options.catalogue) || !IsSalt(options.salt)))
    return std::nullopt;
  return options;
}

int Bind(httplib::Server& server, int port) {
  if (port == 0) return server.bind_to_any_port("127.0.0.1");
  return server.bind_to_port("127.0.0.1", port) ? port : -1;
}

}  // namespace

int main(int argc, char** argv) {
  // Ends with the process that started it, so a test that dies leaves no server behind.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const std::optional<Options> options = ReadOptions(argc, argv);
  if (!options) return Usage();

  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  maker::RuleBook rules(options->connectionRate);
  maker::RequestLog log;
  const maker::Catalogue catalogue(options->catalogue);
  const maker::SiteKeys siteKeys = maker::ReadSiteKeys(options->sites);
  maker::RegisterControlEndpoints(server, rules, log);
  if (!options->catalogue.empty()) {
    maker::RegisterAlbumPages(server, catalogue, rules);
    maker::RegisterFreshParse(server, catalogue, options->salt, rules);
    maker::RegisterSiteSettings(server, catalogue, rules);
  }
  maker::RegisterSitePlayers(server, options->media, siteKeys, rules);
  maker::RegisterMediaHost(server, options->media, rules);

  const int port = Bind(server, options->port);
  if (port < 0) {
    std::cerr << "maker-service: cannot listen on 127.0.0.1\n";
    return 1;
  }
  std::cout << "port " << port << std::endl;
  if (!options->portFile.empty()) {
    // Written whole under another name first: the reader never sees half a line.
    const std::filesystem::path partial = options->portFile.string() + ".part";
    std::ofstream(partial) << "port " << port << "\n";
    std::filesystem::rename(partial, options->portFile);
  }
  return server.listen_after_bind() ? 0 : 1;
}
