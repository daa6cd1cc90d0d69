#include "media_host.h"

#include <fstream>
#include <iterator>
#include <map>

#include "body_sender.h"
#include "gzip.h"

namespace maker {
namespace {

constexpr char kPage[] =
    "<html><head><title>Notice</title></head><body><p>This is a page, not media.</p></body></html>";

std::string ContentTypeFor(const std::filesystem::path& path) {
  static const std::map<std::string, std::string> kTypes = {
      {".flv", "video/x-flv"}, {".f4v", "video/x-f4v"}, {".mp4", "video/mp4"},
      {".m4v", "video/x-m4v"}, {".txt", "text/plain"},  {".htm", "text/html"},
      {".html", "text/html"},  {".xml", "text/xml"},    {".m3u8", "application/vnd.apple.mpegurl"}};
  const auto found = kTypes.find(path.extension().string());
  return found == kTypes.end() ? "application/octet-stream" : found->second;
}

// The file under `folder` for a request path; nothing when it is missing or lies outside.
std::optional<std::string> ReadServedFile(const std::filesystem::path& folder,
                                          const std::string& requestPath) {
  const std::filesystem::path relative = std::filesystem::path(requestPath).relative_path();
  for (const auto& part : relative)
    if (part == "..") return std::nullopt;
  const std::filesystem::path file = folder / relative;
  if (!std::filesystem::is_regular_file(file)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 206 with Content-Range for one satisfiable range, 416 past the end, 200 otherwise.
void ApplyRange(const httplib::Request& request, Answer& answer) {
  const auto size = static_cast<ssize_t>(answer.body.size());
  answer.headers.emplace("Accept-Ranges", "bytes");
  if (request.ranges.size() != 1) return;
  auto [first, last] = request.ranges.front();
  if (first < 0) {  // "bytes=-n": the last n bytes
    first = std::max<ssize_t>(0, size - last);
    last = size - 1;
  } else if (last < 0 || last >= size) {
    last = size - 1;
  }
  if (first >= size || last < first) {
    answer.status = 416;
    answer.headers.emplace("Content-Range", "bytes */" + std::to_string(size));
    answer.body.clear();
    return;
  }
  answer.status = 206;
  answer.headers.emplace("Content-Range", "bytes " + std::to_string(first) + "-" +
                                              std::to_string(last) + "/" + std::to_string(size));
  answer.body =
      answer.body.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
}

Answer RedirectAnswer(const BehaviourRule& rule) {
  Answer answer;
  answer.status = rule.status && *rule.status / 100 == 3 ? *rule.status : 302;
  answer.headers.emplace("Location", *rule.redirect);
  answer.body = "moved\n";
  return answer;
}

Answer ServedAnswer(const httplib::Request& request, const std::filesystem::path& folder,
                    const BehaviourRule& rule) {
  Answer answer;
  answer.stallAfter = rule.stallAfter;
  answer.dropAfter = rule.dropAfter;
  std::optional<std::string> file;
  if (rule.body) {
    answer.body = *rule.body;
  } else if (rule.html) {
    answer.body = kPage;
  } else if ((file = ReadServedFile(folder, request.path))) {
    answer.body = std::move(*file);
    answer.contentType = ContentTypeFor(request.path);
  } else {
    answer.status = 404;
    answer.body = "not found\n";
  }
  if (rule.html) answer.contentType = "text/html";
  if (rule.gzip) {
    answer.body = Gzip(answer.body);
    answer.headers.emplace("Content-Encoding", "gzip");
  }
  if (rule.status)
    answer.status = *rule.status;
  else if (file)
    ApplyRange(request, answer);
  return answer;
}

}  // namespace

void RegisterMediaHost(httplib::Server& server, const std::filesystem::path& folder,
                       const RuleBook& rules) {
  server.Get(".*", [folder, &rules](const httplib::Request& request, httplib::Response& response) {
    const BehaviourRule rule = rules.Find(request.path).value_or(BehaviourRule{});
    SendAnswer(response,
               rule.redirect ? RedirectAnswer(rule) : ServedAnswer(request, folder, rule));
  });
}

}  // namespace maker
