/*
 * Registers one set of routes per site whose player computes its own media address. Each file
 * route recomputes, through the site_tokens functions and the SiteKeys secrets, what the player
 * should have sent and compares it with the request. A mismatch gets a 403 from Refuse, and a
 * match goes to SendMedia. The info routes answer small texts through SendText, where the RuleBook
 * may shape the answer. Every handler keeps a copy of one Players value, so all routes share the
 * same media root, keys and rules.
 */
#include "site_players.h"

#include <optional>
#include <string>

#include "aes_ecb_hex.h"
#include "base_address.h"
#include "body_sender.h"
#include "media_host.h"
#include "rule_answer.h"
#include "site_tokens.h"
#include "text_parts.h"
#include "tudou_links.h"

namespace maker {
namespace {

// Holds references to the keys and rules, not copies. Every handler lambda keeps a copy of this
// struct and reads through those references on each request, so the SiteKeys and RuleBook given to
// RegisterSitePlayers must outlive the server.
struct Players {
  std::filesystem::path media;
  const SiteKeys& keys;
  const RuleBook& rules;
};

using Request = httplib::Request;
using Response = httplib::Response;

std::string Param(const Request& request, const char* name) {
  return request.get_param_value(name);
}

// A query value read from the target as sent: the parsed parameters would turn a Base64 "+" sent
// unescaped into a blank and lose a padding "=".
std::string ValueAsSent(const Request& request, const std::string& name) {
  // Example: the target "/x?info=ab+c%3D" gives "ab+c=" for "info", because decode_url is told not
  // to turn "+" into a blank. The first matching pair wins; with no "?" or no match the value is
  // empty.
  const size_t question = request.target.find('?');
  if (question == std::string::npos) return {};
  for (const std::string& pair : SplitText(request.target.substr(question + 1), '&'))
    if (pair.starts_with(name + "="))
      return httplib::detail::decode_url(pair.substr(name.size() + 1), false);
  return {};
}

// Only the rule book's connection rate is used; no other part of a rule touches a refusal.
void Refuse(const Players& players, Response& response) {
  Answer refusal;
  refusal.status = 403;
  refusal.body = "bad token";
  SendAnswer(response, std::move(refusal), players.rules.connectionRate());
}

// Checked before any rule: rules shape the answers to right requests only.
void SendMediaIf(bool holds, const Players& players, const Request& request, Response& response,
                 const std::string& mediaPath) {
  if (!holds) return Refuse(players, response);
  SendMedia(request, response, players.media, mediaPath, players.rules);
}

// The body is built inside the callback, so SendUnderRule decides whether this text or the rule's
// answer goes out. The status defaults to 200; only the 51cto key failure passes 500.
void SendText(const Players& players, const Request& request, Response& response,
              const std::string& text, int status = 200) {
  SendUnderRule(request, response, players.rules, [&] {
    Answer answer;
    answer.status = status;
    answer.body = text;
    return answer;
  });
}

void RegisterYouku(httplib::Server& server, const Players& players) {
  server.Get(R"(/player/getFlvPath/sid/([^/_]+)_([^/]+)/st/[^/]+/fileid/([^/]+))",
             [players](const Request& request, Response& response) {
               const std::string fileId = request.matches[3];
               const YoukuTokens tokens = YoukuSidAndToken(
                   Param(request, "ep"), fileId, request.matches[2], players.keys.youkuKey);
               SendMediaIf(
                   request.matches[1] == tokens.sid && Param(request, "token") == tokens.token,
                   players, request, response, "/youku/" + fileId);
             });
}

void RegisterXunlei(httplib::Server& server, const Players& players) {
  server.Get("/xunlei/info", [players](const Request& request, Response& response) {
    const std::string name = Param(request, "file");
    const XunleiParams params = XunleiParamsFor(name);
    const std::string port = std::to_string(request.local_port);
    SendText(players, request, response,
             "{param1:" + params.param1 + ",param2:" + params.param2 + "}{ip:\"127.0.0.1:" + port +
                 "\",port:" + port + ",path:\"/xunlei/" + name + "\"}");
  });
  server.Get(R"(/xunlei/(.+))", [players](const Request& request, Response& response) {
    const XunleiParams params = XunleiParamsFor(request.matches[1]);
    // The keys are computed over the whole request path, e.g. "/xunlei/a.flv", while param1 and
    // param2 come from the name alone; key1 must equal param2.
    const XunleiKeys keys =
        XunleiKeysFor(request.path, params.param1, params.param2, players.keys.xunleiKey);
    SendMediaIf(Param(request, "key") == keys.key && Param(request, "key1") == params.param2 &&
                    Param(request, "keya") == keys.keya && Param(request, "keyb") == keys.keyb,
                players, request, response, request.path);
  });
}

void RegisterBaofeng(httplib::Server& server, const Players& players) {
  server.Get("/baofeng/info", [players](const Request& request, Response& response) {
    const std::string name = Param(request, "file");
    // The player turns this back with BaofengKey(from, to).
    const std::string key =
        Substituted(BaofengPlainKey(name), players.keys.baofengTo, players.keys.baofengFrom);
    // The key handed out maps baofengTo onto baofengFrom. If the two alphabets differ in length,
    // the plain key goes out unchanged.
    SendText(players, request, response,
             "{'ip':'127.0.0.1','port':'" + std::to_string(request.local_port) + "','key':'" + key +
                 "','path':'baofeng/" + name + "'}");
  });
  server.Get(R"(/baofeng/(.+))", [players](const Request& request, Response& response) {
    // The file route checks the plain key, not the substituted one.
    SendMediaIf(Param(request, "key") == BaofengPlainKey(request.matches[1]), players, request,
                response, request.path);
  });
}

void RegisterAikechen(httplib::Server& server, const Players& players) {
  server.Get(R"(/aikechen/.+)", [players](const Request& request, Response& response) {
    // The signed path drops the leading "/", and r is the time. The media path keeps the slash.
    const std::string token =
        AikechenToken(request.path.substr(1), Param(request, "r"), players.keys.aikechenSign);
    SendMediaIf(Param(request, "h") == token, players, request, response, request.path);
  });
}

void RegisterCto51(httplib::Server& server, const Players& players) {
  server.Get("/51cto/key", [players](const Request& request, Response& response) {
    const std::string lesson = Param(request, "lesson_id");
    // A wrong sign is refused directly, so no rule shapes it. A right one gets "site-key-<lesson
    // id>", the key the /51cto route expects back.
    if (Param(request, "sign") != Cto51Signature(lesson, players.keys.cto51Sign))
      return Refuse(players, response);
    SendText(players, request, response, "site-key-" + lesson);
  });
  server.Get("/51cto", [players](const Request& request, Response& response) {
    if (Param(request, "key") != "site-key-" + Param(request, "lesson_id"))
      return Refuse(players, response);
    // Encrypts the configured segment key with cto51Key. No result is answered with a 500 text
    // instead of the hex.
    const std::optional<std::string> hex =
        AesEcbHex(players.keys.cto51SegmentKey, players.keys.cto51Key);
    if (!hex) return SendText(players, request, response, "cto51_key is not 16 bytes", 500);
    SendText(players, request, response, *hex);
  });
}

void RegisterTudou(httplib::Server& server, const Players& players) {
  server.Get("/interface/getlink.php", [players](const Request& request, Response& response) {
    // The info value is read as sent so that Base64 "+" and "=" reach TudouLinks intact.
    SendText(players, request, response,
             WithBase(TudouLinks(ValueAsSent(request, "info")), request.local_port));
  });
}

void RegisterPptv(httplib::Server& server, const Players& players) {
  server.Get("/util/pptv_key.php", [players](const Request& request, Response& response) {
    SendText(players, request, response, players.keys.pptvKey);
  });
}

}  // namespace

void RegisterSitePlayers(httplib::Server& server, const std::filesystem::path& media,
                         const SiteKeys& keys, const RuleBook& rules) {
  // Built once here. Each handler copies it, so this local may end with the function.
  const Players players{media, keys, rules};
  RegisterYouku(server, players);
  RegisterXunlei(server, players);
  RegisterBaofeng(server, players);
  RegisterAikechen(server, players);
  RegisterCto51(server, players);
  RegisterTudou(server, players);
  RegisterPptv(server, players);
}

}  // namespace maker
