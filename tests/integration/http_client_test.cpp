// The HTTP client against the maker's service on loopback.
#include "platform/http/http_client.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <optional>

#include "loopback_port.h"
#include "maker_service_fixture.h"

namespace {

using integration::MakerService;
using platform::HttpClient;
using platform::HttpEnd;
using platform::HttpEvents;
using platform::HttpMethod;
using platform::HttpRange;
using platform::HttpRequest;
using platform::HttpResult;
using platform::ResponseHead;

// The small file's size, which the range cases' Content-Range values ("/1000") repeat.
constexpr int kMediaSize = 1000;
// 4 << 20 is 4 MiB, large enough that the body arrives in many chunks and an abort can come before
// its end.
constexpr int kBigSize = 4 << 20;  // many chunks

// Each byte depends on its offset, (i * 7 + i / 256) & 0xFF. For example, byte 300 is (2100 + 1) &
// 255 = 53, so a body shifted or cut at the wrong offset cannot compare equal.
QByteArray Pattern(int size) {
  QByteArray bytes(size, '\0');
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

class HttpClientTest : public ::testing::Test {
 protected:
  // Both files are written before each test, so every test can fetch them without setting them up.
  HttpClientTest() {
    service.WriteFile("media.bin", Pattern(kMediaSize));
    service.WriteFile("big.bin", Pattern(kBigSize));
  }

  HttpRequest Get(const QString& path) const {
    HttpRequest request;
    request.url = service.Url(path).toUtf8();
    return request;
  }

  // The body is written into `received`, which is closed afterwards so the test reads data() only
  // after the request has ended.
  HttpResult Perform(const HttpRequest& request, const HttpEvents& events = {}) {
    received.open(QIODevice::WriteOnly);
    HttpResult result = client.Perform(request, &received, events);
    received.close();
    return result;
  }

  MakerService service;
  HttpClient client;
  QBuffer received;
};

struct RangeCase {
  const char* name;
  std::optional<HttpRange> range;
  int status;
  // `from` and `to` are inclusive. In PastTheEnd, to = -1 makes mid(0, 0) empty, so a 416 answer
  // must carry no body.
  int from;  // expected body: bytes `from` to `to` of the file
  int to;
  const char* contentRange;  // nullptr: no Content-Range header
};

class HttpClientRangeTest : public HttpClientTest,
                            public ::testing::WithParamInterface<RangeCase> {};

TEST_P(HttpClientRangeTest, AnswersTheAskedBytes) {
  const RangeCase& c = GetParam();
  HttpRequest request = Get("/media.bin");
  request.range = c.range;
  std::optional<ResponseHead> head;
  HttpEvents events;
  // The head is captured from the headersEnd event, so both the event and the result can be
  // checked against each other.
  events.headersEnd = [&](const ResponseHead& h) { head = h; };

  const HttpResult result = Perform(request, events);

  EXPECT_EQ(result.end, HttpEnd::Normal);
  EXPECT_EQ(result.status, c.status);
  // For FromTo, bytes 100 to 200 give 101 bytes. The content length must also be 101, and the
  // Content-Range header must read "bytes 100-200/1000".
  const QByteArray expected = Pattern(kMediaSize).mid(c.from, c.to - c.from + 1);
  EXPECT_EQ(received.data(), expected);
  EXPECT_EQ(result.contentLength, expected.size());
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(head->status(), c.status);
  EXPECT_EQ(head->contentLength(), expected.size());
  EXPECT_EQ(head->Text(), result.headerText);
  EXPECT_TRUE(result.headerText.startsWith("HTTP/1.1 " + QByteArray::number(c.status) + " "));
  if (c.contentRange)
    EXPECT_TRUE(result.headerText.contains(QByteArray("Content-Range: ") + c.contentRange));
  else
    EXPECT_FALSE(result.headerText.contains("Content-Range"));
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, HttpClientRangeTest,
    ::testing::Values(
        RangeCase{"Whole", std::nullopt, 200, 0, kMediaSize - 1, nullptr},
        RangeCase{"FromTo", HttpRange{100, 200}, 206, 100, 200, "bytes 100-200/1000"},
        RangeCase{"FromToEnd", HttpRange{900, -1}, 206, 900, 999, "bytes 900-999/1000"},
        RangeCase{"PastTheEnd", HttpRange{kMediaSize, -1}, 416, 0, -1, "bytes */1000"}),
    [](const auto& info) { return info.param.name; });

// A HEAD request still reports the announced length from the header, but the body event never
// fires and nothing is written.
TEST_F(HttpClientTest, HeadAnnouncesTheLengthWithoutABody) {
  HttpRequest request = Get("/media.bin");
  request.method = HttpMethod::Head;
  int headersEnded = 0;
  int bodies = 0;
  HttpEvents events;
  events.headersEnd = [&](const ResponseHead&) { ++headersEnded; };
  events.bodyBegins = [&](int) { ++bodies; };

  const HttpResult result = Perform(request, events);

  EXPECT_EQ(result.end, HttpEnd::Normal);
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.contentLength, kMediaSize);
  EXPECT_TRUE(received.data().isEmpty());
  EXPECT_EQ(headersEnded, 1);
  EXPECT_EQ(bodies, 0);
  EXPECT_EQ(service.Requests().value(0).method, "HEAD");
}

TEST_F(HttpClientTest, FollowsRedirectsAndReportsEachLocation) {
  service.SetRule("/first", {{"redirect", "/second"}});
  service.SetRule("/second",
                  {{"redirect", service.Url("/media.bin").toStdString()}, {"status", "301"}});
  QList<QByteArray> locations;
  QList<int> headerStatuses;
  QList<int> bodyStatuses;
  QByteArray chunks;
  // Starts true and stays true only if every chunk was already at the end of the stream when
  // dataReceived ran, meaning the stream is written before the event.
  bool chunkAlreadyInStream = true;
  HttpEvents events;
  events.locationChange = [&](const QByteArray& location) { locations.append(location); };
  events.headersEnd = [&](const ResponseHead& head) { headerStatuses.append(head.status()); };
  events.bodyBegins = [&](int status) { bodyStatuses.append(status); };
  events.dataReceived = [&](QByteArrayView chunk) {
    chunkAlreadyInStream = chunkAlreadyInStream && received.data().endsWith(chunk);
    chunks += chunk;
  };

  const HttpResult result = Perform(Get("/first"), events);

  EXPECT_EQ(result.end, HttpEnd::Normal);
  EXPECT_EQ(result.status, 200);
  const QByteArray second = service.Url("/second").toUtf8();
  const QByteArray media = service.Url("/media.bin").toUtf8();
  // locationChange fires once per hop, with absolute addresses even for the relative first
  // redirect. headersEnd and bodyBegins fire only for the final 200 answer.
  EXPECT_EQ(locations, QList<QByteArray>({second, media}));
  EXPECT_EQ(result.location, media);
  EXPECT_EQ(result.finalUrl, media);
  EXPECT_EQ(headerStatuses, QList<int>{200});
  EXPECT_EQ(bodyStatuses, QList<int>{200});
  EXPECT_EQ(received.data(), Pattern(kMediaSize));
  EXPECT_EQ(chunks, received.data());
  EXPECT_TRUE(chunkAlreadyInStream);
}

TEST_F(HttpClientTest, SendsTheRequestHeadersItIsGiven) {
  HttpRequest request = Get("/media.bin");
  request.version = platform::HttpVersion::Http10;
  request.userAgent = "Agent/1.0";
  request.referer = "http://example.invalid/page";
  request.cookie = "a=1; b=2";
  request.accept = "*/*";
  request.noCache = true;
  // An open-ended range {5, -1} must go out as "bytes=5-".
  request.range = HttpRange{5, -1};
  Perform(request);
  Perform(Get("/media.bin"));

  const QList<integration::RecordedRequest> requests = service.Requests();
  ASSERT_EQ(requests.size(), 2);
  const integration::RecordedRequest& full = requests[0];
  EXPECT_EQ(full.version, "HTTP/1.0");
  EXPECT_EQ(full.Header("User-Agent"), "Agent/1.0");
  EXPECT_EQ(full.Header("Referer"), "http://example.invalid/page");
  EXPECT_EQ(full.Header("Cookie"), "a=1; b=2");
  EXPECT_EQ(full.Header("Accept"), "*/*");
  EXPECT_EQ(full.Header("Pragma"), "no-cache");
  EXPECT_EQ(full.Header("Range"), "bytes=5-");
  const integration::RecordedRequest& bare = requests[1];
  EXPECT_EQ(bare.version, "HTTP/1.1");
  // A bare request sends none of these headers and defaults to HTTP/1.1.
  for (const char* absent : {"User-Agent", "Referer", "Cookie", "Pragma", "Range"})
    EXPECT_FALSE(bare.HasHeader(absent)) << absent;
}

// AbortPointName indexes kNames by enum value, so the enum order and the name order must stay the
// same.
enum class AbortPoint { HeadersEnd, BodyBegins, DataReceived, LocationChange, Tick };

std::string AbortPointName(const ::testing::TestParamInfo<AbortPoint>& info) {
  static const char* const kNames[] = {"HeadersEnd", "BodyBegins", "DataReceived", "LocationChange",
                                       "Tick"};
  return kNames[static_cast<int>(info.param)];
}

class HttpClientAbortTest : public HttpClientTest,
                            public ::testing::WithParamInterface<AbortPoint> {};

TEST_P(HttpClientAbortTest, AbortFromAnEventEndsTheRequestAsA404) {
  // The redirect makes LocationChange fire, and the 4 MiB target gives enough data events and
  // ticks that every abort point is reached before the body ends.
  service.SetRule("/moved", {{"redirect", "/big.bin"}});
  bool aborted = false;
  int eventsAfterAbort = 0;
  // Aborts at the chosen event only, and counts any event that arrives after the abort.
  auto at = [&](AbortPoint point) {
    if (aborted) {
      ++eventsAfterAbort;
    } else if (point == GetParam()) {
      aborted = true;
      client.Abort();
    }
  };
  HttpEvents events;
  events.headersEnd = [&](const ResponseHead&) { at(AbortPoint::HeadersEnd); };
  events.bodyBegins = [&](int) { at(AbortPoint::BodyBegins); };
  events.dataReceived = [&](QByteArrayView) { at(AbortPoint::DataReceived); };
  events.locationChange = [&](const QByteArray&) { at(AbortPoint::LocationChange); };
  events.tick = [&] { at(AbortPoint::Tick); };

  const HttpResult result = Perform(Get("/moved"), events);

  EXPECT_TRUE(aborted);
  EXPECT_EQ(result.end, HttpEnd::Aborted);
  // An abort from inside any event ends the request as Aborted with status 404, whatever the
  // service answered. After that no further event runs and the body stays short of the full file.
  EXPECT_EQ(result.status, 404);
  EXPECT_LT(received.data().size(), kBigSize);
  EXPECT_EQ(eventsAfterAbort, 0);
}

INSTANTIATE_TEST_SUITE_P(Events, HttpClientAbortTest,
                         ::testing::Values(AbortPoint::HeadersEnd, AbortPoint::BodyBegins,
                                           AbortPoint::DataReceived, AbortPoint::LocationChange,
                                           AbortPoint::Tick),
                         AbortPointName);

TEST_F(HttpClientTest, DroppedConnectionFailsWithWhatArrived) {
  service.SetRule("/big.bin", {{"drop_after", "3000"}});

  const HttpResult result = Perform(Get("/big.bin"));

  // The head already arrived, so status and content length come from it, while the body holds only
  // the 3000 bytes sent before the drop and the error text is set.
  EXPECT_EQ(result.end, HttpEnd::Failed);
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.contentLength, kBigSize);
  EXPECT_EQ(received.data(), Pattern(kBigSize).left(3000));
  EXPECT_FALSE(result.error.isEmpty());
}

TEST_F(HttpClientTest, TickRunsWhileAnAnswerStallsSoItCanBeAbandoned) {
  service.SetRule("/big.bin", {{"stall_after", "3000"}});
  HttpEvents events;
  // No data arrives during the stall, so only tick calls can notice the 3000 bytes and abort.
  events.tick = [&] {
    if (received.data().size() >= 3000) client.Abort();
  };

  const HttpResult result = Perform(Get("/big.bin"), events);

  EXPECT_EQ(result.end, HttpEnd::Aborted);
  EXPECT_EQ(received.data(), Pattern(kBigSize).left(3000));
}

TEST_F(HttpClientTest, PendingEventsRunDuringARequestOnTheMainThread) {
  service.SetRule("/big.bin", {{"stall_after", "3000"}});
  bool queuedCallRan = false;
  // The call is queued before the request starts, so it can run only if the client processes
  // pending events while it waits.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { queuedCallRan = true; }, Qt::QueuedConnection);
  int ticks = 0;
  HttpEvents events;
  events.tick = [&] {
    // The stalled answer never ends by itself; give up after a generous number of ticks.
    if (queuedCallRan || ++ticks > 25) client.Abort();
  };

  Perform(Get("/big.bin"), events);

  EXPECT_TRUE(queuedCallRan);
}

TEST_F(HttpClientTest, RefusedConnectionFailsWithoutStatus) {
  HttpRequest request;
  request.url =
      QStringLiteral("http://127.0.0.1:%1/x").arg(integration::FreeLoopbackPort()).toUtf8();

  const HttpResult result = Perform(request);

  EXPECT_EQ(result.end, HttpEnd::Failed);
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(result.error.isEmpty());
}

TEST_F(HttpClientTest, OnlyHttpAddressesAreFetched) {
  HttpRequest request;
  // A file address must fail without writing anything into the buffer.
  request.url = "file:///etc/hostname";

  const HttpResult result = Perform(request);

  EXPECT_EQ(result.end, HttpEnd::Failed);
  EXPECT_TRUE(received.data().isEmpty());
}

}  // namespace
