/*
 * Registers the fresh-parse path: its handler splits the raw target, checks its signature, and
 * either refuses with 403 or sends the catalogue's format answer through SendCatalogueText under
 * the path's rule.
 */
#include "fresh_parse.h"

#include "body_sender.h"
#include "request_signature.h"

namespace maker {

void RegisterFreshParse(httplib::Server& server, const Catalogue& catalogue,
                        const std::string& salt, const RuleBook& rules) {
  server.Get(
      "/interface/parsem-qorvi.php",
      [&catalogue, salt, &rules](const httplib::Request& request, httplib::Response& response) {
        // Checked before any rule: rules shape the answers to signed requests only.
        const std::optional<FreshParseQuery> query = SplitFreshParseQuery(request.target);
        // A target that cannot be split is refused like a wrong signature, and the refusal still
        // goes out at the connection rate.
        if (!query || !SignatureHolds(*query, salt)) {
          Answer refusal;
          refusal.status = 403;
          refusal.body = "bad signature";
          SendAnswer(response, std::move(refusal), rules.connectionRate());
          return;
        }
        SendCatalogueText(request, response, rules,
                          [&] { return catalogue.FormatAnswer(query->id, query->format); });
      });
}

}  // namespace maker
