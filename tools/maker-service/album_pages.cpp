/*
 * Adds three GET routes that read album texts from the catalogue. Each goes through
 * SendCatalogueText, so any rule set for the path applies, and a missing text becomes a 404.
 */
#include "album_pages.h"

namespace maker {

void RegisterAlbumPages(httplib::Server& server, const Catalogue& catalogue,
                        const RuleBook& rules) {
  // The lambdas keep references, so the catalogue and the rule book must live as long as the
  // server. The capture holds a single path segment.
  server.Get(R"(/diy/dud00([^/]+)\.htm)", [&catalogue, &rules](const httplib::Request& request,
                                                               httplib::Response& response) {
    // For "/diy/dud00123.htm" the id is "123".
    const std::string id = request.matches[1];
    SendCatalogueText(request, response, rules, [&] { return catalogue.AlbumAnswer(id); });
  });
  server.Get("/diy.php",
             [&catalogue, &rules](const httplib::Request& request, httplib::Response& response) {
               SendCatalogueText(request, response, rules, [&] {
                 // A missing "id" parameter gives an empty id, which AlbumAnswer refuses because
                 // it is not a plain name.
                 return catalogue.AlbumAnswer(request.get_param_value("id"));
               });
             });
  server.Get("/sendurl.php",
             [&catalogue, &rules](const httplib::Request& request, httplib::Response& response) {
               SendCatalogueText(request, response, rules, [&] {
                 return catalogue.PageAddress(request.get_param_value("id"));
               });
             });
}

}  // namespace maker
