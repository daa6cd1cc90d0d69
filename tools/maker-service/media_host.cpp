#include "media_host.h"

#include <map>
#include <optional>
#include <string>

#include "base_address.h"
#include "body_sender.h"
#include "rule_answer.h"
#include "served_files.h"

namespace maker {
namespace {

std::string ContentTypeFor(const std::filesystem::path& path) {
  static const std::map<std::string, std::string> kTypes = {
      {".flv", "video/x-flv"}, {".f4v", "video/x-f4v"}, {".mp4", "video/mp4"},
      {".m4v", "video/x-m4v"}, {".txt", "text/plain"},  {".htm", "text/html"},
      {".html", "text/html"},  {".xml", "text/xml"},    {".m3u8", "application/vnd.apple.mpegurl"}};
  const auto found = kTypes.find(path.extension().string());
  return found == kTypes.end() ? "application/octet-stream" : found->second;
}

// 206 with Content-Range for one satisfiable range, 416 past the end, 200 otherwise.
void ApplyRange(const httplib::Request& request, Answer& answer) {
  const auto size = static_cast<ssize_t>(answer.BodySize());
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
    answer.Cut(0, 0);
    return;
  }
  answer.status = 206;
  answer.headers.emplace("Content-Range", "bytes " + std::to_string(first) + "-" +
                                              std::to_string(last) + "/" + std::to_string(size));
  answer.Cut(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
}

bool IsText(const std::string& contentType) {
  return contentType.rfind("text/", 0) == 0 || contentType == "application/vnd.apple.mpegurl";
}

// The media path whose file answers: the rule's in-turn entry for this request, else `path`;
// nothing once the in-turn list is used up.
std::optional<std::string> ServedPath(const BehaviourRule& rule, const std::string& path) {
  if (rule.inTurn.empty()) return path;
  if (rule.requestNumber > rule.inTurn.size()) return std::nullopt;
  return rule.inTurn[rule.requestNumber - 1];
}

// The file at `path`, or 404 when there is none. Media is sent from disk; documents and playlists
// are small and point back at this service through "{base}".
Answer FileAnswer(const std::filesystem::path& folder, const std::optional<std::string>& path,
                  int port, bool& fromFile) {
  Answer answer;
  const std::optional<std::filesystem::path> file = path ? FileUnder(folder, *path) : std::nullopt;
  fromFile = file.has_value();
  if (!file) {
    answer.status = 404;
    answer.body = "not found\n";
    return answer;
  }
  answer.contentType = ContentTypeFor(*path);
  if (IsText(answer.contentType))
    answer.body = WithBase(FileBytes(*file), port);
  else
    answer.file = FileSlice{*file, 0, std::filesystem::file_size(*file)};
  return answer;
}

}  // namespace

void SendMedia(const httplib::Request& request, httplib::Response& response,
               const std::filesystem::path& folder, const std::string& path,
               const RuleBook& rules) {
  const BehaviourRule rule = rules.Find(request).value_or(BehaviourRule{});
  bool fromFile = false;
  Answer answer = AnswerUnderRule(rule, request, [&] {
    return FileAnswer(folder, ServedPath(rule, path), request.local_port, fromFile);
  });
  // Ranges cut the body as sent (gzipped when the rule says so), unless the rule forces a status.
  if (fromFile && !rule.status) ApplyRange(request, answer);
  SendAnswer(response, std::move(answer), rules.connectionRate());
}

void RegisterMediaHost(httplib::Server& server, const std::filesystem::path& folder,
                       const RuleBook& rules) {
  server.Get(".*", [folder, &rules](const httplib::Request& request, httplib::Response& response) {
    SendMedia(request, response, folder, request.path, rules);
  });
}

}  // namespace maker
