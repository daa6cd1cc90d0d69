// One running program per album.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/album_instance.h"

namespace {

// A second claim of a held album fails and calls the holder to the front; another album, or the
// same once released, is free.
TEST(AlbumInstance, ASecondClaimFailsAndCallsTheHolderToTheFront) {
  QTemporaryDir runtime;
  platform::AlbumInstance first(runtime.path());
  platform::AlbumInstance second(runtime.path());
  QSignalSpy front(&first, &platform::AlbumInstance::FrontRequested);
  ASSERT_TRUE(first.Claim("123"));
  EXPECT_TRUE(second.Claim("124"));
  second.Release();

  EXPECT_FALSE(second.Claim("123"));
  EXPECT_TRUE(front.wait(5000));
  EXPECT_FALSE(second.Holds());

  first.Release();
  EXPECT_TRUE(second.Claim("123"));
}

}  // namespace
