/*
 * Serves catalogue texts: an album's answer, a format's own answer, a page address and site
 * settings, each read from a file in the catalogue folder. Every id or name must be a plain name
 * before it becomes part of a file name. SendCatalogueText wraps a text in a GBK answer and sends
 * it under the path's rule.
 */
#include "catalogue.h"

#include "answer.h"
#include "base_address.h"
#include "code_page.h"
#include "rule_answer.h"
#include "served_files.h"

namespace maker {
namespace {

constexpr char kContentType[] = "text/plain; charset=GBK";

// Ids, formats and source names become parts of file names: no folders, no way out.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// A missing text becomes a 404. A text that cannot be turned into code page 936 becomes a 500.
// "{base}" is replaced before the conversion.
Answer TextAnswer(const std::optional<std::string>& text, int port) {
  Answer answer;
  answer.contentType = kContentType;
  if (!text) {
    answer.status = 404;
    answer.body = "not found\n";
    return answer;
  }
  const std::optional<std::string> served = Utf8To936(WithBase(*text, port));
  if (!served) {
    answer.status = 500;
    answer.body = "the catalogue file is not UTF-8\n";
    return answer;
  }
  answer.body = *served;
  return answer;
}

}  // namespace

std::optional<std::string> Catalogue::AlbumAnswer(const std::string& id) const {
  if (!IsPlainName(id)) return std::nullopt;
  return ReadFileUnder(folder_, id + ".answer");
}

std::optional<std::string> Catalogue::FormatAnswer(const std::string& id,
                                                   const std::string& format) const {
  if (!IsPlainName(id)) return std::nullopt;
  // A format that is not a plain name skips its own file but still falls back to the album's
  // answer.
  if (IsPlainName(format))
    if (std::optional<std::string> own = ReadFileUnder(folder_, id + "." + format + ".answer"))
      return own;
  return AlbumAnswer(id);
}

std::optional<std::string> Catalogue::PageAddress(const std::string& id) const {
  if (!IsPlainName(id)) return std::nullopt;
  return ReadFileUnder(folder_, id + ".page");
}

std::optional<std::string> Catalogue::SiteSettings(const std::string& sourceName) const {
  if (!IsPlainName(sourceName)) return std::nullopt;
  return ReadFileUnder(folder_, "sites/" + sourceName + ".txt");
}

void SendCatalogueText(const httplib::Request& request, httplib::Response& response,
                       const RuleBook& rules,
                       const std::function<std::optional<std::string>()>& text) {
  // The request's local port is used, so "{base}" points at the port the request actually reached.
  SendUnderRule(request, response, rules, [&] { return TextAnswer(text(), request.local_port); });
}

}  // namespace maker
