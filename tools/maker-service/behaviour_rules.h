#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace maker {

// What a test asked one path to do instead of, or on top of, its normal answer.
struct BehaviourRule {
  std::optional<int> status;            // answer this status, without ranges
  std::optional<std::string> body;      // answer this body instead of the file
  std::optional<std::string> redirect;  // Location of a redirect (302 unless `status` is 3xx)
  bool gzip = false;                    // gzip the body, with Content-Encoding: gzip
  bool html = false;                    // send an HTML page as text/html
  bool chunked = false;                 // chunked transfer, no Content-Length
  bool endless = false;                 // the body in chunks over and over, never ending
  std::optional<size_t> stallAfter;     // send this many body bytes, then nothing more
  std::optional<size_t> dropAfter;      // send this many body bytes, then close the connection
  std::optional<std::string> contentLength;  // announce this Content-Length text, as given
  std::optional<size_t> headerBytes;          // add one header line of this many bytes
  std::optional<size_t> expireAfterRequests;  // answer 404 once the path had this many requests
  std::vector<std::string> inTurn;            // media paths whose files answer requests in turn
  std::optional<std::string> setCookie;       // a Set-Cookie header on the answer, as given
  std::optional<std::string> requireCookie;   // "NAME=VALUE" the request's Cookie must hold
  size_t requestNumber = 0;                   // which admitted request of the path (from 1)

  // Whether a request reaches the rule's behaviours: it holds the cookie the rule requires.
  bool Admits(const httplib::Request& request) const;
};

// Reads a rule from the parameters of a control request; nothing when a value does not parse.
std::optional<BehaviourRule> RuleFromParams(const httplib::Request& request);

// Rules by request path (decoded, without the query), shared by the server's threads, and the
// pace every answer's body keeps, fixed at start-up.
class RuleBook {
 public:
  explicit RuleBook(size_t connectionRate = 0) : connectionRate_(connectionRate) {}

  // Bytes a second each connection carries at most; 0: no limit.
  size_t connectionRate() const { return connectionRate_; }

  void Set(const std::string& path, const BehaviourRule& rule);
  // The rule of the request's path. A request the rule admits counts as one more of the path; a
  // new rule starts counting again.
  std::optional<BehaviourRule> Find(const httplib::Request& request) const;
  void Clear();

 private:
  const size_t connectionRate_;
  mutable std::mutex mutex_;
  std::map<std::string, BehaviourRule> rules_;
  mutable std::map<std::string, size_t> requests_;
};

}  // namespace maker
