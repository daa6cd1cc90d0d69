// One running program per name: an album, the browser window.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/single_instance.h"

namespace {

// A second claim of a held name fails and hands its message to the holder; another name, or the
// same once released, is free.
TEST(SingleInstance, ASecondClaimFailsAndHandsItsMessageToTheHolder) {
  QTemporaryDir runtime;
  platform::SingleInstance first(runtime.path());
  platform::SingleInstance second(runtime.path());
  QSignalSpy asked(&first, &platform::SingleInstance::Asked);
  ASSERT_TRUE(first.Claim("album-123", "front"));
  EXPECT_TRUE(second.Claim("album-124", "front"));
  second.Release();

  EXPECT_FALSE(second.Claim("album-123", "1000 http://127.0.0.1/start.htm"));
  ASSERT_TRUE(asked.wait(5000));
  EXPECT_EQ(asked.first().first().toByteArray(), "1000 http://127.0.0.1/start.htm");
  EXPECT_FALSE(second.Holds());

  first.Release();
  EXPECT_TRUE(second.Claim("album-123", "front"));

  // Where no lock file can be made, the program runs all the same.
  QFile blocker(runtime.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  platform::SingleInstance nowhere(runtime.filePath("file/below"));
  EXPECT_TRUE(nowhere.Claim("album-123", "front"));
  EXPECT_FALSE(nowhere.Holds());
}

}  // namespace
