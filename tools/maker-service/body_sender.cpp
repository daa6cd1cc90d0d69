#include "body_sender.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace maker {
namespace {

constexpr size_t kChunk = 16384;
// A stalled answer is held this long, then dropped; tests end the service long before.
constexpr auto kStallHold = std::chrono::minutes(10);

}  // namespace

void SendAnswer(httplib::Response& response, Answer answer) {
  response.status = answer.status;
  for (const auto& [name, value] : answer.headers) response.set_header(name, value);
  // Set by hand: a provider without a length keeps httplib from cutting the body by the Range.
  response.set_header("Content-Length", std::to_string(answer.body.size()));
  const auto sent = std::make_shared<const Answer>(std::move(answer));
  const size_t cut = std::min(
      sent->body.size(), sent->stallAfter.value_or(sent->dropAfter.value_or(sent->body.size())));
  response.set_content_provider(
      sent->contentType, [sent, cut](size_t offset, httplib::DataSink& sink) {
        if (offset < cut) {
          return sink.write(sent->body.data() + offset, std::min(kChunk, cut - offset));
        }
        if (offset < sent->body.size()) {
          if (sent->stallAfter) std::this_thread::sleep_for(kStallHold);
          return false;  // httplib closes the connection in the middle of the body
        }
        sink.done();
        return true;
      });
}

}  // namespace maker
