/*
 * Checks how the shell reads its INI settings into the session's window state and speed limit, and
 * how it writes them back. Each test has the fixture write a settings file into the tool folder,
 * then runs the three loaders on one session and compares fields. The save test reads the written
 * file back through the INI profile reader. Cases cover a missing file, the key-by-key rules, the
 * merge and delete pair, a number that fails to parse, clamped counts and saving a maximised
 * window.
 */
#include "platform/ini_profile.h"
#include "shell/settings_store.h"
#include "shell/speed_limit.h"
#include "shell/startup.h"
#include "support/shell_fixture.h"

using namespace app;

namespace {

class SettingsTest : public ShellTest {
 protected:
  // A null array writes no file, so the loaders run with no settings file and the first-run
  // defaults apply. An empty but non-null QByteArray would still write a file.
  void Load(const QByteArray& file) {
    if (!file.isNull()) WriteFile(session.toolFolder + "tesraset.ini", file);
    // All three loaders fill the same session, and the expectations in every test assume each of
    // them has run.
    LoadWindowPlacement(session);
    LoadDownloadSettings(session);
    LoadTrayHintSetting(session);
  }
  const MainWindowState& w() const { return session.window; }
};

TEST_F(SettingsTest, FirstRunWithoutAFile) {
  Load(QByteArray());
  EXPECT_EQ(w().TntEdit1, testing_support::SandboxHome() + "FDownload/");
  EXPECT_EQ(w().SpinEdit1, 5);
  EXPECT_EQ(w().SpinEdit2, 2);
  EXPECT_EQ(w().TntComboBox1, 0);
  // -1 is the no-limit value, the same one SpeedLimitForText gives for the unlimited entry at the
  // end of this file.
  EXPECT_EQ(session.controls.SpeedLimit, -1);
  // Blank means on for these four.
  EXPECT_TRUE(w().TntCheckBox7);
  EXPECT_TRUE(w().TntCheckBox5);
  EXPECT_TRUE(w().TntCheckBox4);
  EXPECT_TRUE(w().TntCheckBox11);
  EXPECT_FALSE(w().TntCheckBox6 || w().TntCheckBox12 || w().TntCheckBox3 || w().TntCheckBox2 ||
               w().TntCheckBox10);
  EXPECT_TRUE(w().TntCheckBox13);
  // With no file the merge switch is on, so the delete-after-merge box is enabled but left
  // unchecked.
  EXPECT_TRUE(w().TntCheckBox9 && w().TntCheckBox8Enabled && !w().TntCheckBox8);
  EXPECT_TRUE(w().idInFileName && w().sourceInFileName);
  EXPECT_EQ(w().width, 1024);
  EXPECT_EQ(w().height, 600);
  EXPECT_TRUE(session.trayHintPending);
}

TEST_F(SettingsTest, ReadRulesKeyByKey) {
  // The section is spelled [DownloadSet] here and [downloadset] in the other tests, and both are
  // read. Values with spaces around them (top, videopath) come back trimmed.
  Load("[mainform]\r\nleft=10\r\ntop= 20 \r\nheight=\r\nwidth=800\r\n"
       "[DownloadSet]\r\nvideopath= /data/video/ \r\nmaxthread=3\r\nspeedlimitid=1\r\nmycache=4\r\n"
       "successmusic=1\r\nallsuccessmusic=0\r\nautodel=1\r\ngroup=0\r\nautobing=1\r\nautodelete=1\r\n"
       "creatlink=0\r\nquittip=0\r\nautojiexi=1\r\naero=0\r\nfixflv=1\r\nclosefilecheck=1\r\n"
       "idinfilename=0\r\nartorinfilename=1\r\nshow=1\r\n");
  EXPECT_EQ(w().left, 10);
  EXPECT_EQ(w().top, 20);
  EXPECT_EQ(w().height, 600);  // blank: the design size stays
  EXPECT_EQ(w().width, 800);
  EXPECT_EQ(w().TntEdit1, "/data/video/");
  EXPECT_EQ(w().SpinEdit1, 3);
  EXPECT_EQ(w().TntComboBox1, 1);
  // speedlimitid=1 picks the second entry, whose limit of 10000000 bytes per second is the value
  // SpeedLimitForText gives for "10000".
  EXPECT_EQ(session.controls.SpeedLimit, 10000000);
  EXPECT_EQ(w().SpinEdit2, 4);
  EXPECT_TRUE(w().TntCheckBox6);
  EXPECT_FALSE(w().TntCheckBox7);
  EXPECT_TRUE(w().TntCheckBox12);
  EXPECT_FALSE(w().TntCheckBox13);
  EXPECT_TRUE(w().TntCheckBox9 && w().TntCheckBox8 && w().TntCheckBox8Enabled);
  EXPECT_FALSE(w().TntCheckBox5);
  EXPECT_FALSE(w().TntCheckBox4);
  EXPECT_TRUE(w().TntCheckBox3);
  EXPECT_TRUE(w().TntCheckBox11);  // only "3" turns it off
  EXPECT_TRUE(w().TntCheckBox2);
  EXPECT_TRUE(w().TntCheckBox10);
  EXPECT_FALSE(w().idInFileName);
  EXPECT_TRUE(w().sourceInFileName);
  // show=1 records that the tray hint was already shown, so it is no longer pending.
  EXPECT_FALSE(session.trayHintPending);
}

TEST_F(SettingsTest, MergeSwitchPairAndAeroOff) {
  struct Case {
    const char* file;
    bool merge, deleteAfter, deleteEnabled;
  };
  // The merge switch is on unless autobing is 0. When it is off, the delete-after box is cleared
  // and disabled even with autodelete=1.
  const Case cases[] = {
      {"[downloadset]\r\nautobing=0\r\nautodelete=1\r\n", false, false, false},
      {"[downloadset]\r\nautobing=1\r\nautodelete=0\r\n", true, false, true},
      {"[downloadset]\r\nautodelete=1\r\n", true, false, true},
  };
  for (const Case& c : cases) {
    // The state is reset for each case so that a value read in an earlier case cannot carry over.
    session.window = MainWindowState();
    Load(c.file);
    EXPECT_EQ(w().TntCheckBox9, c.merge) << c.file;
    EXPECT_EQ(w().TntCheckBox8, c.deleteAfter) << c.file;
    EXPECT_EQ(w().TntCheckBox8Enabled, c.deleteEnabled) << c.file;
  }
  // aero=3 is the value that turns the Aero box off. aero=0 in the key-by-key test leaves it on.
  Load("[downloadset]\r\naero=3\r\n");
  EXPECT_FALSE(w().TntCheckBox11);
}

TEST_F(SettingsTest, ANumberThatDoesNotReadEndsTheReading) {
  // maxthread=abc fails to parse, so no later key is applied. group=0 and autobing=0 would
  // otherwise have cleared boxes 13 and 9.
  Load("[downloadset]\r\nvideopath=/v/\r\nmaxthread=abc\r\nspeedlimitid=1\r\nsuccessmusic=1\r\n"
       "group=0\r\nautobing=0\r\n");
  EXPECT_EQ(w().TntEdit1, "/v/");  // read before the bad key
  EXPECT_EQ(w().SpinEdit1, 5);
  EXPECT_EQ(w().TntComboBox1, 0);
  EXPECT_EQ(session.controls.SpeedLimit, -1);
  EXPECT_FALSE(w().TntCheckBox6);
  EXPECT_TRUE(w().TntCheckBox13);
  EXPECT_TRUE(w().TntCheckBox9);
  EXPECT_FALSE(w().TntCheckBox7);  // not read at all: the design state, not the blank rule
  EXPECT_FALSE(w().TntCheckBox4);
}

// The start tick reads the count as stored: it must be one the spin box could show.
TEST_F(SettingsTest, TheDownloadCountReadsWithinOneToFive) {
  // Stored counts outside 1..5 are pulled to the nearer end: 0 and -3 read as 1, and 9 reads as 5.
  for (const auto& [stored, read] : {std::pair{"0", 1}, {"-3", 1}, {"9", 5}, {"3", 3}}) {
    session.window = MainWindowState();
    Load(QByteArray("[downloadset]\r\nmaxthread=") + stored + "\r\n");
    EXPECT_EQ(w().SpinEdit1, read) << stored;
  }
  // Segments of a playlist at once: 4 unless set, at most 16.
  for (const auto& [stored, read] : {std::pair{"", 4}, {"0", 1}, {"99", 16}, {"2", 2}}) {
    session.window = MainWindowState();
    // An empty value falls back to 4, 0 reads as 1 and 99 is capped at 16.
    Load(QByteArray("[downloadset]\r\nsegmentsatonce=") + stored + "\r\n");
    EXPECT_EQ(w().segmentsAtOnce, read) << stored;
  }
}

TEST_F(SettingsTest, SaveWritesEveryKeyAndSkipsThePlacementWhenMaximised) {
  // While maximised, the save writes max and the loaded left value but no width.
  Load("[mainform]\r\nmax=true\r\nleft=5\r\n");
  EXPECT_TRUE(w().maximised);
  session.window.TntCheckBox11 = false;
  session.window.TntComboBox1 = 7;
  session.window.SpinEdit2 = 0;
  session.window.optionsVisible = true;
  SaveSettings(session);
  const platform::IniProfile ini(SettingsPath(session));
  EXPECT_EQ(ini.Read("mainform", "max"), "true");
  EXPECT_EQ(ini.Read("mainform", "left"), "5");
  EXPECT_FALSE(ini.HasKey("mainform", "width"));
  // Saved keys come out in a fixed order. myCache is written with a capital C yet is read back
  // below as mycache, so key lookup ignores case.
  EXPECT_EQ(ini.Keys("downloadset"),
            (QStringList{"speedlimitid", "myCache", "maxthread", "successmusic", "fixflv",
                         "closefilecheck", "group", "allsuccessmusic", "aero", "autobing",
                         "autodelete", "autodel", "creatlink", "quittip", "autojiexi",
                         "segmentsatonce", "moresettings", "idinfilename", "artorinfilename"}));
  // An unchecked Aero box is saved as aero=3, the value that turns it off on reading. The combo
  // index 7 and the spin value 0 are saved as they stand.
  EXPECT_EQ(ini.Read("downloadset", "aero"), "3");
  EXPECT_EQ(ini.Read("downloadset", "speedlimitid"), "7");
  EXPECT_EQ(ini.Read("downloadset", "mycache"), "0");
  // The options panel comes back as it was left.
  session.window = MainWindowState();
  LoadDownloadSettings(session);
  EXPECT_TRUE(w().optionsVisible);

  session.window.maximised = false;
  session.window.left = 33;
  // Once max=false is written, saving before a restart records the full placement, including the
  // design width of 1024.
  WriteMaximised(session, false);
  SaveSettingsBeforeRestart(session);
  EXPECT_EQ(ini.Read("mainform", "max"), "false");
  EXPECT_EQ(ini.Read("mainform", "left"), "33");
  EXPECT_EQ(ini.Read("mainform", "width"), "1024");
}

// Numeric texts count kilobytes of 1000 bytes, so "500" gives 500000. Both the unlimited text and
// unparsable text give -1.
TEST(SpeedLimitTest, EntriesGiveBytesPerSecond) {
  EXPECT_EQ(SpeedLimitEntries().size(), 27);
  EXPECT_EQ(SpeedLimitForText("无限制"), -1);
  EXPECT_EQ(SpeedLimitForText("500"), 500000);
  EXPECT_EQ(SpeedLimitForText("10000"), 10000000);
  EXPECT_EQ(SpeedLimitForText("abc"), -1);
}

}  // namespace
