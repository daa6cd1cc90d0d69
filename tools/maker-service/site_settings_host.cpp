#include "site_settings_host.h"

#include "code_page.h"

namespace maker {
namespace {

// The client's address normalisation sends the name's bytes as UTF-8; a name escaped straight
// from code page 936 is read as well.
std::optional<std::string> SourceName(const std::string& decoded) {
  if (IsUtf8(decoded)) return decoded;
  return Cp936ToUtf8(decoded);
}

}  // namespace

void RegisterSiteSettings(httplib::Server& server, const Catalogue& catalogue,
                          const RuleBook& rules) {
  server.Get("/getset.php",
             [&catalogue, &rules](const httplib::Request& request, httplib::Response& response) {
               SendCatalogueText(request, response, rules, [&]() -> std::optional<std::string> {
                 const std::optional<std::string> name = SourceName(request.get_param_value("url"));
                 if (!name) return std::nullopt;
                 return catalogue.SiteSettings(*name);
               });
             });
}

}  // namespace maker
