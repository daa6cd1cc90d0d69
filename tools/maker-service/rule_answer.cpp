/*
 * Builds the Answer a path gives under a BehaviourRule and hands it to SendAnswer: the cookie
 * check comes first, then expiry, redirect, body replacement, gzip and a forced status, and the
 * rule's delivery faults are copied onto the answer. The path's own answer is only built when the
 * rule gives neither a body nor a page.
 */
#include "rule_answer.h"

#include "gzip.h"

namespace maker {
namespace {

constexpr char kPage[] =
    "<html><head><title>Notice</title></head><body><p>This is a page, not media.</p></body></html>";

Answer TextAnswer(int status, const char* body) {
  Answer answer;
  answer.status = status;
  answer.body = body;
  return answer;
}

Answer RedirectAnswer(const BehaviourRule& rule) {
  Answer answer;
  // A forced status is kept only when it is a 3xx: 301 stays 301, while 500 becomes 302.
  answer.status = rule.status && *rule.status / 100 == 3 ? *rule.status : 302;
  answer.headers.emplace("Location", *rule.redirect);
  answer.body = "moved\n";
  return answer;
}

// Everything the rule does to an admitted request but its Set-Cookie.
Answer ShapedAnswer(const BehaviourRule& rule, const std::function<Answer()>& ownAnswer) {
  // With expireAfterRequests 2, the third and later requests get 404 "expired".
  if (rule.expireAfterRequests && rule.requestNumber > *rule.expireAfterRequests)
    return TextAnswer(404, "expired\n");
  if (rule.redirect) return RedirectAnswer(rule);
  Answer answer;
  if (rule.body)
    answer.body = *rule.body;
  else if (rule.html)
    answer.body = kPage;
  else
    answer = ownAnswer();
  if (rule.html) answer.contentType = "text/html";
  if (rule.gzip) {
    answer.LoadFile();
    answer.body = Gzip(answer.body);
    answer.headers.emplace("Content-Encoding", "gzip");
  }
  if (rule.status) answer.status = *rule.status;
  answer.stallAfter = rule.stallAfter;
  answer.dropAfter = rule.dropAfter;
  answer.announcedLength = rule.contentLength;
  answer.chunked = rule.chunked;
  answer.endless = rule.endless;
  if (rule.headerBytes) answer.headers.emplace("X-Padding", std::string(*rule.headerBytes, 'p'));
  return answer;
}

}  // namespace

Answer AnswerUnderRule(const BehaviourRule& rule, const httplib::Request& request,
                       const std::function<Answer()>& ownAnswer) {
  // A refused request gets no Set-Cookie and never reaches ownAnswer.
  if (!rule.Admits(request)) return TextAnswer(403, "cookie required");
  Answer answer = ShapedAnswer(rule, ownAnswer);
  if (rule.setCookie) answer.headers.emplace("Set-Cookie", *rule.setCookie);
  return answer;
}

void SendUnderRule(const httplib::Request& request, httplib::Response& response,
                   const RuleBook& rules, const std::function<Answer()>& ownAnswer) {
  // With no matching rule a default BehaviourRule is used, so the request goes through it
  // unchanged.
  const BehaviourRule rule = rules.Find(request).value_or(BehaviourRule{});
  SendAnswer(response, AnswerUnderRule(rule, request, ownAnswer), rules.connectionRate());
}

}  // namespace maker
