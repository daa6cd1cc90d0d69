// The fetch helpers against the maker's service on loopback.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>
#include <vector>

#include "loopback_port.h"
#include "maker_service_fixture.h"
#include "platform/locale_codepage.h"
#include "scoped_locale.h"
#include "service/fetch.h"
#include "service/request_profile.h"

namespace {

using integration::MakerService;

// Encodes text in code page 936 so the service can answer in the bytes that FetchText is expected
// to read back under the zh_CN locale.
QByteArray Gbk(const QString& text) { return platform::ToCodePage(text, 936); }

// Gives an empty array both for an unreadable file and for an empty one; the tests only compare
// against non-empty contents.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FetchHelpersTest : public ::testing::Test {
 protected:
  // Declared before the service, so the locale is set before the service starts and stays set
  // until every other member is gone.
  integration::ScopedLocale locale{"zh_CN.UTF-8"};
  MakerService service;
  QTemporaryDir downloads;
};

struct AddressCase {
  const char* name;
  // Each case's name becomes the suffix of its test name through the lambda given to
  // INSTANTIATE_TEST_SUITE_P.
  const char16_t* path;  // appended to the service's address
  const char* target;    // what the service must receive
};

class FetchAddressTest : public FetchHelpersTest,
                         public ::testing::WithParamInterface<AddressCase> {};

TEST_P(FetchAddressTest, AddressTravelsNormalised) {
  QString text;
  service::FetchText(service.Url(QString::fromUtf16(GetParam().path)), &text);

  const QList<integration::RecordedRequest> requests = service.Requests();
  // Exactly one request must reach the service, and its raw target is compared byte for byte.
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].target, GetParam().target);
}

// For example, "/a b.flv", "/a%20b.flv" and "/a%2Bb.flv" all arrive as "/a+b.flv". Chinese
// characters go out as their UTF-8 bytes in percent form, the query keeps its '&', ',' and '=',
// and '~', ';', '[' and ']' arrive encoded.
INSTANTIATE_TEST_SUITE_P(
    Addresses, FetchAddressTest,
    ::testing::Values(AddressCase{"Blank", u"/a b.flv", "/a+b.flv"},
                      AddressCase{"EncodedBlank", u"/a%20b.flv", "/a+b.flv"},
                      AddressCase{"EncodedPlus", u"/a%2Bb.flv", "/a+b.flv"},
                      AddressCase{"Chinese", u"/\u4e2d\u6587.flv", "/%E4%B8%AD%E6%96%87.flv"},
                      AddressCase{"Query", u"/get.php?a=1&b=x,y", "/get.php?a=1&b=x,y"},
                      AddressCase{"StaysEncoded", u"/~u/a;b[c]", "/%7Eu/a%3Bb%5Bc%5D"}),
    [](const auto& info) { return info.param.name; });

TEST_F(FetchHelpersTest, GzipAnswerIsInflatedAndReadInTheSystemCodePage) {
  // The body is GBK bytes, and the gzip rule makes the service compress them. FetchText must
  // inflate the answer before decoding it, so the result equals the original Unicode text.
  service.SetRule("/album.htm",
                  {{"body", Gbk(QStringLiteral("<R>专辑</R>")).toStdString()}, {"gzip", "1"}});
  QString text;

  EXPECT_TRUE(service::FetchText(service.Url("/album.htm"), &text));
  EXPECT_EQ(text, QStringLiteral("<R>专辑</R>"));
}

TEST_F(FetchHelpersTest, TextEndsAtTheFirstZeroByte) {
  // The 6-byte length puts the NUL into the array. The char* constructor alone would stop at the
  // NUL, and the bytes after it would never be served.
  service.WriteFile("answer.txt", Gbk(QStringLiteral("前面")) + QByteArray("\0after", 6));
  QString text;

  EXPECT_TRUE(service::FetchText(service.Url("/answer.txt"), &text));
  EXPECT_EQ(text, QStringLiteral("前面"));
}

struct StatusCase {
  int status;
  bool accepted;
};

class FetchStatusTest : public FetchHelpersTest,
                        public ::testing::WithParamInterface<StatusCase> {};

TEST_P(FetchStatusTest, OnlyTwoHundredAndTwoHundredSixSucceedButTheTextIsAlwaysFilled) {
  // The status varies per case but the body does not. FetchText returns true only for 200 and 206,
  // yet it overwrites the text with the body for every status in the list.
  service.SetRule("/answer", {{"status", std::to_string(GetParam().status)}, {"body", "the body"}});
  QString text = "before";

  EXPECT_EQ(service::FetchText(service.Url("/answer"), &text), GetParam().accepted);
  EXPECT_EQ(text, "the body");
}

INSTANTIATE_TEST_SUITE_P(Statuses, FetchStatusTest,
                         ::testing::Values(StatusCase{200, true}, StatusCase{206, true},
                                           StatusCase{203, false}, StatusCase{404, false},
                                           StatusCase{500, false}));

TEST_F(FetchHelpersTest, FalseGzipSniffFailsAndKeepsTheText) {
  // The second and third bytes match what the gzip sniff looks for, so inflating is attempted and
  // fails. The caller's text must keep its old value.
  service.WriteFile("plain.txt", QByteArray("A\x8B\x08 is not gzip"));
  QString text = "before";

  EXPECT_FALSE(service::FetchText(service.Url("/plain.txt"), &text));
  EXPECT_EQ(text, "before");
}

TEST_F(FetchHelpersTest, FailedRequestKeepsTheText) {
  const QString unreachable =
      QStringLiteral("http://127.0.0.1:%1/answer").arg(integration::FreeLoopbackPort());
  // Three different failures: a loopback port with no listener, a percent sign followed by a
  // non-hex digit, and a percent sequence cut short at the end of the address.
  for (const QString& address : {unreachable, service.Url("/a%G1"), service.Url("/a%4")}) {
    QString text = "before";
    EXPECT_FALSE(service::FetchText(address, &text)) << address.toStdString();
    EXPECT_EQ(text, "before") << address.toStdString();
  }
  EXPECT_TRUE(service.Requests().isEmpty());  // a broken percent sequence is never sent
}

// A page that never ends, or says it is huge, fails instead of filling memory.
TEST_F(FetchHelpersTest, APageBeyondAnyDocumentFails) {
  // The endless rule keeps sending; the huge rule announces a length of one billion bytes while
  // the real file is only "small". Both fail before the text is touched. A chunked answer, which
  // has no length announced in advance, must still be read whole.
  service.SetRule("/endless.htm", {{"body", std::string(4000, 'x')}, {"endless", "1"}});
  service.SetRule("/huge.htm", {{"content_length", "1000000000"}});
  service.WriteFile("huge.htm", "small");
  for (const char* path : {"/endless.htm", "/huge.htm"}) {
    SCOPED_TRACE(path);
    QString text = "kept";
    EXPECT_FALSE(service::FetchText(service.Url(path), &text));
    EXPECT_EQ(text, "kept");
  }
  QString text;
  service.SetRule("/chunked.htm", {{"body", "<R>in chunks"}, {"chunked", "1"}});
  EXPECT_TRUE(service::FetchText(service.Url("/chunked.htm"), &text));
  EXPECT_EQ(text, "<R>in chunks");
}

// A worker's fetch ends as soon as the worker is paused, long before the silence limit.
TEST_F(FetchHelpersTest, AFetchEndsWhenItsStopIsAsked) {
  // The service stalls after sending zero body bytes, so only the stop callback can end the fetch
  // early.
  service.SetRule("/silent.htm", {{"body", "never"}, {"stall_after", "0"}});
  QElapsedTimer elapsed;
  elapsed.start();
  int asked = 0;
  QString text;
  // The stop callback says stop on its third call, so FetchText must poll it repeatedly while
  // waiting. The fetch has to end within half of kDocumentSilenceSeconds, which a wait for the
  // silence limit itself could not do.
  EXPECT_FALSE(service::FetchText(service.Url("/silent.htm"), &text, {}, {},
                                  [&asked] { return ++asked > 2; }));
  EXPECT_GT(asked, 2);
  EXPECT_LT(elapsed.elapsed(), service::kDocumentSilenceSeconds * 1000 / 2);
}

TEST_F(FetchHelpersTest, SendsTheStandardAgentAndOnlyAGivenReferer) {
  QString text;
  // No agent and no referer are given, so the request must carry kStandardUserAgent and no Referer
  // header at all.
  service::FetchText(service.Url("/a"), &text);
  service::FetchText(service.Url("/b"), &text, "Own/2.0", "http://127.0.0.1/page");

  const QList<integration::RecordedRequest> requests = service.Requests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0].Header("User-Agent"), service::kStandardUserAgent);
  EXPECT_FALSE(requests[0].HasHeader("Referer"));
  EXPECT_EQ(requests[1].Header("User-Agent"), "Own/2.0");
  EXPECT_EQ(requests[1].Header("Referer"), "http://127.0.0.1/page");
}

TEST_F(FetchHelpersTest, FetchToFileQuietReplacesTheFileOrRemovesIt) {
  service.WriteFile("tool.bin", "new content");
  const QString path = downloads.filePath("tool.bin");
  // The old file is longer than the new content, so a leftover tail would show if the file were
  // not replaced whole.
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old content that is longer");
  old.close();

  EXPECT_TRUE(service::FetchToFileQuiet(service.Url("/tool.bin"), path));
  EXPECT_EQ(ReadFile(path), "new content");

  // A failed fetch removes the target rather than keeping the old bytes. The file is fetched again
  // first, so the test can show that an address with a bad percent sequence also removes it.
  EXPECT_FALSE(service::FetchToFileQuiet(service.Url("/missing.bin"), path));
  EXPECT_FALSE(QFileInfo::exists(path));
  ASSERT_TRUE(service::FetchToFileQuiet(service.Url("/tool.bin"), path));
  EXPECT_FALSE(service::FetchToFileQuiet(service.Url("/bad%zz"), path));
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(FetchHelpersTest, FetchToTempWithAnExistingTargetMakesNoRequest) {
  const QString path = downloads.filePath("subtitle.srt");
  QFile existing(path);
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("kept");
  existing.close();

  // An existing target makes FetchToTemp return false before any request is sent, and the file
  // keeps its content.
  EXPECT_FALSE(service::FetchToTemp(service.Url("/subtitle.srt").toUtf8(), path));
  EXPECT_EQ(ReadFile(path), "kept");
  EXPECT_TRUE(service.Requests().isEmpty());
}

TEST_F(FetchHelpersTest, FetchToTempRenamesOnSuccessAndKeepsTheTemporaryOnFailure) {
  service.WriteFile("subtitle.srt", "1\n00:00:01,000 --> 00:00:02,000\nhello\n");
  const QString good = downloads.filePath("good.srt");
  const QString bad = downloads.filePath("bad.srt");

  EXPECT_TRUE(service::FetchToTemp(service.Url("/subtitle.srt").toUtf8(), good));
  EXPECT_EQ(ReadFile(good), "1\n00:00:01,000 --> 00:00:02,000\nhello\n");
  // Data goes to a temporary file ending in ".bc", which is renamed to the target on success and
  // left on disk on failure, as the missing.srt case shows.
  EXPECT_FALSE(QFileInfo::exists(good + ".bc"));

  EXPECT_FALSE(service::FetchToTemp(service.Url("/missing.srt").toUtf8(), bad));
  EXPECT_FALSE(QFileInfo::exists(bad));
  EXPECT_TRUE(QFileInfo::exists(bad + ".bc"));
  // A small file is a document: an answer past a document's size is no subtitle.
  service.WriteFile("huge.srt", QByteArray(service::kLargestDocument + 1, 'x'));
  const QString huge = downloads.filePath("huge.srt");
  EXPECT_FALSE(service::FetchToTemp(service.Url("/huge.srt").toUtf8(), huge));
  EXPECT_FALSE(QFileInfo::exists(huge));
}

TEST_F(FetchHelpersTest, HelpersRunOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  for (int i = 0; i < kThreads; ++i)
    service.WriteFile(QStringLiteral("part%1.txt").arg(i), QByteArray::number(i).repeated(5000));
  std::vector<QString> texts(kThreads);
  // Uses char rather than bool because std::vector<bool> packs its values into shared bits, and
  // writes from different threads to neighbouring elements would then race. Each thread writes
  // only its own index.
  std::vector<char> results(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // Each thread fetches its own 5000-repeat file, so a mix-up of answers between threads shows
      // as wrong text.
      results[i] = service::FetchText(service.Url(QStringLiteral("/part%1.txt").arg(i)), &texts[i]);
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int i = 0; i < kThreads; ++i) {
    EXPECT_TRUE(results[i]);
    EXPECT_EQ(texts[i], QString::number(i).repeated(5000));
  }
}

}  // namespace
