/*
 * Wires the test control paths into the server: a pre-routing hook logs every request outside the
 * control prefix and then lets routing go on, and three handlers set a path's rule, clear the
 * rules and the log together, or return the log text. Rules and log are held by reference, so both
 * must outlive the server.
 */
#include "control_endpoints.h"

namespace maker {

void RegisterControlEndpoints(httplib::Server& server, RuleBook& rules, RequestLog& log) {
  server.set_pre_routing_handler([&log](const httplib::Request& request, httplib::Response&) {
    // rfind at position 0 is a prefix test, so reading "/_maker/requests" never adds itself to the
    // log.
    if (request.path.rfind(kControlPrefix, 0) != 0) log.Record(request);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.Post(
      "/_maker/rule", [&rules](const httplib::Request& request, httplib::Response& response) {
        const std::optional<BehaviourRule> rule = RuleFromParams(request);
        if (!request.has_param("path") || !rule) {
          response.status = 400;
          response.set_content("a rule needs a path and values that parse\n", "text/plain");
          return;
        }
        rules.Set(request.get_param_value("path"), *rule);
        response.set_content("ok\n", "text/plain");
      });
  server.Post("/_maker/reset",
              [&rules, &log](const httplib::Request&, httplib::Response& response) {
                rules.Clear();
                log.Clear();
                response.set_content("ok\n", "text/plain");
              });
  server.Get("/_maker/requests", [&log](const httplib::Request&, httplib::Response& response) {
    response.set_content(log.Text(), "text/plain");
  });
}

}  // namespace maker
