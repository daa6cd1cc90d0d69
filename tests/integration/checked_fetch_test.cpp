// Programs fetched from the update server run only when their digest is the expected one.
#include "components/checked_fetch.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "maker_service_fixture.h"
#include "platform/md5.h"

namespace {

// Checks that programs fetched from the loopback maker service are kept only when their MD5 digest
// equals the expected one. The fixture owns a fake service that records each request and a
// temporary tools folder; Requests counts the recorded requests whose target equals a path, so
// retries can be counted.
class CheckedFetchTest : public ::testing::Test {
 protected:
  QString Tool(const char* name) const { return tools.path() + "/" + name; }
  int Requests(const QByteArray& path) const {
    int count = 0;
    for (const auto& request : service.Requests()) count += request.target == path;
    return count;
  }

  integration::MakerService service;
  QTemporaryDir tools;
  const QByteArray joiner = "#!/bin/sh\nexit 0\n";
};

TEST_F(CheckedFetchTest, AJoinerIsKeptOnlyWithTheExpectedDigest) {
  // Both joiners are served, but mp4join's bytes get an extra line, so only flvjoin matches the
  // digest computed from the unchanged joiner text.
  service.WriteFile("vemlor_update/flvjoin.exe", joiner);
  service.WriteFile("vemlor_update/mp4join.exe", joiner + "# changed on the way\n");
  const QString digest = QString::fromLatin1(platform::Md5Hex(joiner));

  // The same expected digest is given for both joiners, so any mismatch can only come from the
  // served bytes.
  components::FetchMissingJoiners(service.Url(""), tools.path() + "/", {digest, digest});

  EXPECT_TRUE(QFileInfo(Tool("flvjoin.exe")).isExecutable());
  EXPECT_FALSE(QFileInfo::exists(Tool("mp4join.exe")));
  EXPECT_EQ(Requests("/vemlor_update/flvjoin.exe"), 1);
  EXPECT_EQ(Requests("/vemlor_update/mp4join.exe"), 2);  // fetched twice, then given up
}

TEST_F(CheckedFetchTest, WithoutAnExpectedDigestNothingIsFetched) {
  service.WriteFile("vemlor_update/qorvi_downrtmp.exe", joiner);
  EXPECT_FALSE(components::FetchCheckedProgram(service.Url("/vemlor_update/qorvi_downrtmp.exe"),
                                              Tool("qorvi_downrtmp.exe"), {}));
  EXPECT_FALSE(QFileInfo::exists(Tool("qorvi_downrtmp.exe")));
  // With an empty digest list the program is not even requested, so the service records nothing at
  // all.
  EXPECT_TRUE(service.Requests().isEmpty());
}

}  // namespace
