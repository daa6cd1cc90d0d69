// The check of a complete file: its head decides the container, its size must match the server's.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/transfer/container_magic.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

using engine::result::kComplete;
using engine::result::kEndedShort;

// The size written by most cases. FTotal and FReceived are set one above it.
constexpr int kSize = 5000;

// Each head is cut to kHeadLength before the check. A file of 1000 bytes is never resumable, while
// 1001 bytes is resumable only for a resumable head.
TEST(ContainerOfHeadTest, TellsTheContainerAndWhetherAFileMayBeResumed) {
  struct Case {
    QByteArray head;
    QByteArray container;
    bool resumable;  // for a file longer than 1,000 bytes
  };
  // A QuickTime brand still maps to .mp4 but is not resumable. An ftyp after an FLV signature
  // makes the head .mp4. An HTML page has no container.
  const Case cases[] = {
      {FlvBytes(40), ".flv", true},
      {Mp4Bytes(40, "ftypisom"), ".mp4", true},
      {Mp4Bytes(40, "ftypqt  "), ".mp4", false},
      // QuickTime as cameras write it: "qt  " then the minor version 20 05 03 00.
      {Mp4Bytes(40, QByteArray("ftypqt  \x20\x05\x03\x00", 12)), ".mp4", false},
      {Mp4Bytes(40, QByteArray("\x01" "ftypisom\x02", 10)), ".mp4", true},
      {QByteArray("FLV\x01"
                  "ftypmp42\0\0\0\0\0\0\0\0",
                  20),
       ".mp4", true},
      {"<html><body>gone</body></html>", "", false},
  };
  for (const Case& c : cases) {
    // The first 12 bytes in hex name the failing case.
    SCOPED_TRACE(c.head.left(12).toHex().toStdString());
    EXPECT_EQ(engine::ContainerOfHead(c.head.left(engine::kHeadLength)), c.container);
    EXPECT_EQ(engine::IsResumableHead(c.head.left(engine::kHeadLength), 1001), c.resumable);
    EXPECT_FALSE(engine::IsResumableHead(c.head.left(engine::kHeadLength), 1000));
  }
}

class ValidateFileTest : public EngineTest {};

// The content's head decides the final extension. A file saved under the wrong one is renamed, and
// task.Ext follows the new name. A page is deleted and the result becomes kEndedShort.
TEST_F(ValidateFileTest, GivesTheFileTheExtensionOfItsHeadOrDeletesIt) {
  struct Case {
    const char* name;
    QByteArray content;
    const char* savedExt;
    int expectedResult;
    const char* finalExt;  // null: deleted
  };
  const Case cases[] = {
      {"QuickTime brand as mp4", Mp4Bytes(kSize, "ftypqt  "), ".mp4", kComplete, ".mp4"},
      {"MP4 saved as flv", Mp4Bytes(kSize, "ftypisom"), ".flv", kComplete, ".mp4"},
      {"FLV stays", FlvBytes(kSize), ".flv", kComplete, ".flv"},
      {"HTML page", QByteArray("<html><body>expired</body></html>").repeated(100), ".flv",
       kEndedShort, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tasks::Rmusic& task = NewTask();
    auto run = NewRun(task);
    run->FTargetPath = TargetPath(c.savedExt);
    run->FTotal = run->FReceived = kSize + 1;
    WriteAll(run->FTargetPath, c.content);

    EXPECT_EQ(run->ValidateFile(kComplete), c.expectedResult);

    // The saved name must be gone whenever the file was renamed or deleted.
    if (!c.finalExt || QByteArray(c.finalExt) != c.savedExt) {
      EXPECT_FALSE(QFileInfo::exists(TargetPath(c.savedExt)));
    }
    if (c.finalExt) {
      EXPECT_EQ(ReadAll(TargetPath(c.finalExt)), c.content);
      EXPECT_EQ(task.Ext.get(), QByteArray(c.finalExt));
      EXPECT_EQ(task.Status.get(), QStringLiteral("完成"));
      // Removed so the next case starts without this case's file under the name it checks.
      QFile::remove(TargetPath(c.finalExt));
    } else {
      EXPECT_NE(task.Status.get(), QStringLiteral("完成"));
    }
  }
}

// A file that cannot be checked counts as complete under the name it has.
TEST_F(ValidateFileTest, AnErrorWhileCheckingLeavesTheSegmentComplete) {
  struct Case {
    const char* name;
    // A folder with a file inside can neither be opened as the file nor be replaced by a rename.
    const char* blockedPath;  // made a folder holding a file, so nothing can be read or put there
    const char* savedExt;
  };
  const Case cases[] = {
      {"target cannot be read", ".flv", ".flv"},
      {"rename to the head's extension fails", ".mp4", ".flv"},
  };
  // In the first case the .flv target is itself the folder, so reading fails. In the second, MP4
  // content saved as .flv cannot be renamed onto the blocked .mp4. Both keep kComplete, the saved
  // extension and the status.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tasks::Rmusic& task = NewTask();
    task.Ext.set(c.savedExt);
    auto run = NewRun(task);
    run->FTotal = run->FReceived = kSize + 1;
    ASSERT_TRUE(QDir().mkpath(TargetPath(c.blockedPath)));
    WriteAll(TargetPath(c.blockedPath) + "/inside", "x");
    // Only the rename case writes a real file to the saved path. In the read case the blocking
    // folder takes its place.
    if (QByteArray(c.blockedPath) != c.savedExt) WriteAll(run->FTargetPath, Mp4Bytes(kSize, "ftypisom"));

    EXPECT_EQ(run->ValidateFile(kComplete), kComplete);

    EXPECT_EQ(task.Status.get(), QStringLiteral("完成"));
    EXPECT_EQ(task.Ext.get(), QByteArray(c.savedExt));
    EXPECT_TRUE(QFileInfo::exists(TargetPath(c.savedExt)));
    // The folder holds a file, so it needs removeRecursively to go.
    QDir(TargetPath(c.blockedPath)).removeRecursively();
    QFile::remove(TargetPath(c.savedExt));
  }
}

TEST_F(ValidateFileTest, ComparesTheSizeTwiceUnlessTheCheckIsSwitchedOff) {
  service.WriteFile("same.flv", FlvBytes(kSize));
  service.WriteFile("other.flv", FlvBytes(kSize + 500));
  struct Case {
    const char* name;
    qint64 announced;
    const char* secondAnnouncement;  // the path the size probe asks
    bool checkOff;
    int expectedResult;
  };
  // The file on disk is always kSize bytes. The announced size is compared first. If it differs,
  // the probe asks LastUrl, where same.flv matches and other.flv is 500 bytes too long. A zero
  // announcement skips the comparison, and closeFileCheck switches both comparisons off.
  const Case cases[] = {
      {"first size matches", kSize, "/other.flv", false, kComplete},
      {"second size matches", kSize + 7, "/same.flv", false, kComplete},
      {"both differ", kSize + 7, "/other.flv", false, kEndedShort},
      {"check switched off", kSize + 7, "/other.flv", true, kComplete},
      {"no announced size", 0, "/other.flv", false, kComplete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controls.closeFileCheck = c.checkOff;
    tasks::Rmusic& task = NewTask();
    task.LastUrl.set(service.Url(QString::fromLatin1(c.secondAnnouncement)));
    auto run = NewRun(task);
    run->FExpectedSize = c.announced;
    run->FTotal = run->FReceived = kSize + 1;
    WriteAll(run->FTargetPath, FlvBytes(kSize));

    EXPECT_EQ(run->ValidateFile(kComplete), c.expectedResult);

    // A size mismatch deletes the target, so the .flv exists exactly when the result is kComplete.
    EXPECT_EQ(QFileInfo::exists(TargetPath(".flv")), c.expectedResult == kComplete);
    QFile::remove(TargetPath(".flv"));
  }
}

}  // namespace
}  // namespace engine_test
