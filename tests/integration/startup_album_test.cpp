// Start-up for an album of the maker's demo catalogue, end to end through the real requests.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "maker_service_fixture.h"
#include "platform/clock.h"
#include "platform/dialog_service.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "scoped_locale.h"
#include "shell/startup.h"
#include "support/sandbox.h"
#include "support/scripted_environment.h"

namespace {

using app::StartupOutcome;

// Start-up view that discards every status, detail and progress call and hiding of the splash.
class SilentSplash : public app::StartupView {
 public:
  void SetStatusLine(const QString&) override {}
  void SetDetailLine(const QString&) override {}
  void FillProgress() override {}
  void HideSplash() override {}
};

class StartupAlbumTest : public ::testing::Test {
 protected:
  // Points the deployment at the service, signed with `salt`.
  void Install(const QByteArray& salt) {
    // Installs the deployment so that its signing uses the given salt.
    service.InstallDeployment(salt);
    // The tool the start-up fetches when missing is there already.
    QDir().mkpath(platform::ToolFolder());
    // Opening for writing creates an empty tool file, so start-up finds the tool present and
    // requests no download.
    QFile(platform::ToolFolder() + "qorvi_downrtmp.exe").open(QIODevice::WriteOnly);
  }

  // Sets the locale id and the program path and arguments on the session, requires the tool folder
  // to be prepared, and then runs main window creation.
  StartupOutcome Start(const QString& programPath, const QStringList& arguments) {
    session.localeId = 2052;
    session.programPath = programPath;
    session.arguments = arguments;
    EXPECT_TRUE(app::PrepareToolFolder(session));
    return app::RunMainWindowCreation(session, splash, app::ProgramStartupServices());
  }

  // Reduces each recorded request target to its path by dropping the query string.
  QList<QByteArray> Paths() const {
    QList<QByteArray> paths;
    for (const auto& request : service.Requests()) paths << request.target.split('?').first();
    return paths;
  }

  // Declared first, so LC_ALL is set before the other members are built and restored only after
  // they are gone.
  integration::ScopedLocale locale{"zh_CN.UTF-8"};
  integration::MakerService service{integration::MakerServiceOptions{.demo = true}};
  testing_support::ScriptedEnvironment scripted;
  platform::ScriptedDialogs& dialogs = scripted.dialogs;
  platform::ManualClock& clock = scripted.clock;
  SilentSplash splash;
  app::Session session;
};

// The album number comes from the program's file name; the clips are grouped by site and episode,
// six rows in two groups.
TEST_F(StartupAlbumTest, TheProgramCopyShowsItsAlbumGroupedByClip) {
  Install(service.salt());
  const QString downloads = testing_support::SandboxHome() + "FDownload/";
  ASSERT_EQ(Start(downloads + "old/dud00123.exe", {}), StartupOutcome::Running);
  // A mixed album makes only the album page request and skips the site settings request.
  EXPECT_EQ(Paths(), QList<QByteArray>{"/diy/dud00123.htm"});  // a mixed album: no site settings
  EXPECT_EQ(session.album.AlbumName, "演示专辑");
  EXPECT_EQ(session.album.albumFolder, downloads + "演示专辑/");
  ASSERT_EQ(session.list.RowCount(), 6);
  EXPECT_EQ(session.list.GroupIds().size(), 2);
  EXPECT_EQ(session.list.GroupHeader(session.list.Row(0).groupId), "优酷网 - 第一集");
  EXPECT_EQ(session.list.GroupHeader(session.list.Row(5).groupId), "哔哩哔哩 - 第二集");
  EXPECT_EQ(session.list.Row(4).cells[tasks::TaskRow::Name], "第0002段");
  EXPECT_EQ(session.table[0].FileBase.get(), "9001.优酷网-第一集-0001");
  EXPECT_EQ(session.table[3].Addresses.get().first(), service.Url("/bilibili/9002-0001.mp4").toUtf8());
  EXPECT_TRUE(session.openNewTaskDialog);
  EXPECT_TRUE(dialogs.Asked().isEmpty());
}

TEST_F(StartupAlbumTest, AFormatArgumentParsesAfreshAndSplitsTheSegmentDocument) {
  Install(service.salt());
  // With a custom-scheme argument and a format, start-up asks the service, parses the answer,
  // fetches the segment document and finally the settings.
  ASSERT_EQ(Start("/usr/lib/tesra/tesra", {"myqorvi://dud00124/", "super"}), StartupOutcome::Running);
  const QList<QByteArray> paths = Paths();
  ASSERT_GE(paths.size(), 3);
  EXPECT_EQ(paths[0], "/sendurl.php");
  EXPECT_EQ(paths[1], "/interface/parsem-qorvi.php");  // the service checked the signature
  EXPECT_EQ(paths[2], "/bilibili/9101.xml");
  EXPECT_EQ(paths.last(), "/getset.php");
  ASSERT_EQ(session.table.Count(), 3);
  EXPECT_EQ(session.table[2].Title.get(), "超清片段-0003");
  EXPECT_EQ(session.table[2].LastUrl.get(), service.Url("/bilibili/9002-0003.mp4"));
  EXPECT_EQ(session.album.AlbumFormat, "super");
  EXPECT_EQ(session.window.TntEdit1, "/usr/lib/");
}

// A salt other than the service's makes the service refuse the request; answering No to the
// connection question ends start-up.
TEST_F(StartupAlbumTest, AWrongSaltIsRefusedAndEndsInTheConnectionQuestion) {
  Install("00000000000000000000000000000000");
  dialogs.Script(platform::DialogAnswer::No);
  EXPECT_EQ(Start("/opt/tesra", {"myqorvi://dud00123/", "high"}), StartupOutcome::Ended);
  ASSERT_EQ(dialogs.Asked().size(), 1);
  EXPECT_EQ(dialogs.Asked()[0].title, "连接服务器失败");
}

}  // namespace
