/*
 * Reads and writes the user's settings file in the tool folder, which has two sections: window
 * placement and download options. Loading fills the session's window state key by key, keeps the
 * design default for a blank or missing key, and copies the chosen speed limit into the shared
 * controls. A number key that does not parse throws an internal exception, which stops the
 * download reading where it stands. Saving writes the placement only when the window is not
 * maximised, then the download keys; the full save adds five keys that the pre-restart save leaves
 * alone. Each function opens its own profile on SettingsPath, so toolFolder must be set before any
 * of them runs.
 */
#include "shell/settings_store.h"

#include "platform/ini_profile.h"
#include "platform/paths.h"
#include "shell/speed_limit.h"
#include "shell/startup.h"

namespace app {
namespace {

constexpr char kMainForm[] = "mainform";
constexpr char kDownloadSet[] = "downloadset";

// Thrown only by Number and caught only in LoadDownloadSettings. Fields read before the throw keep
// their new values, and later fields keep whatever the session already held.
struct NotANumber {};

class SettingsReader {
 public:
  explicit SettingsReader(const Session& session) : ini_(SettingsPath(session)) {}
  QString Text(const char* key) const { return ini_.Read(kDownloadSet, key); }
  // The text is trimmed before parsing, so " 3 " reads as 3. A blank or non-numeric text throws
  // instead of yielding 0.
  int Number(const char* key) const {
    bool ok = false;
    const int value = Text(key).trimmed().toInt(&ok);
    if (!ok) throw NotANumber{};
    return value;
  }
  // Number keys are read only when not blank.
  void ReadNumber(const char* key, int* target) const {
    // An empty key leaves *target unchanged, so the default stays. A key of only spaces is not
    // empty, so it reaches Number, trims to nothing and throws.
    if (!Text(key).isEmpty()) *target = Number(key);
  }

 private:
  platform::IniProfile ini_;
};

// Switches are stored as "1" or "0". Most readers test only for "1", so any other text reads as
// off.
QString Switch(bool on) { return on ? "1" : "0"; }

// An index outside the list, negative included, is ignored entirely: both the combo index and the
// byte limit keep their previous values. Index 5 selects "1000", which becomes 1000000 bytes per
// second.
void ApplySpeedLimitIndex(Session& session, int index) {
  if (index < 0 || index >= SpeedLimitEntries().size()) return;
  session.window.TntComboBox1 = index;
  session.controls.SpeedLimit = SpeedLimitForText(SpeedLimitEntries()[index]);
}

// Three cases. "1" turns merging on and reads autodelete. A blank key turns merging on with
// deletion off. Any other value turns merging off and also disables the delete-after-merge switch.
void ReadMergeSwitches(const SettingsReader& reader, MainWindowState& w) {
  const QString autobing = reader.Text("autobing");
  if (autobing == "1") {
    w.TntCheckBox9 = w.TntCheckBox8Enabled = true;
    w.TntCheckBox8 = reader.Text("autodelete") == "1";
  } else if (autobing.isEmpty()) {
    w.TntCheckBox9 = w.TntCheckBox8Enabled = true;
    w.TntCheckBox8 = false;
  } else {
    w.TntCheckBox9 = w.TntCheckBox8 = w.TntCheckBox8Enabled = false;
  }
}

void ReadDownloadKeys(const SettingsReader& reader, Session& session) {
  MainWindowState& w = session.window;
  const QString folder = reader.Text("videopath").trimmed();
  // A blank videopath falls back to the platform's default download folder.
  w.TntEdit1 = folder.isEmpty() ? platform::DefaultDownloadFolder() : folder;
  reader.ReadNumber("maxthread", &w.SpinEdit1);
  // The spin box holds 1 to 5, and so does what the start tick reads.
  w.SpinEdit1 = std::clamp(w.SpinEdit1, kFewestParallel, kMostParallel);
  // The index starts from the current combo value, so a blank key re-applies entry 0 and sets the
  // byte limit to -1.
  int speedIndex = w.TntComboBox1;
  reader.ReadNumber("speedlimitid", &speedIndex);
  ApplySpeedLimitIndex(session, speedIndex);
  reader.ReadNumber("mycache", &w.SpinEdit2);
  // These switches are only ever turned on here, so a stored "0" leaves the state's current value.
  // allsuccessmusic, creatlink and quittip also turn on when blank, so a fresh file starts with
  // them on.
  if (reader.Text("successmusic") == "1") w.TntCheckBox6 = true;
  const QString allSuccess = reader.Text("allsuccessmusic");
  if (allSuccess == "1" || allSuccess.isEmpty()) w.TntCheckBox7 = true;
  if (reader.Text("autodel") == "1") w.TntCheckBox12 = true;
  if (reader.Text("group") == "0") w.TntCheckBox13 = false;
  ReadMergeSwitches(reader, w);
  const QString link = reader.Text("creatlink");
  if (link == "1" || link.isEmpty()) w.TntCheckBox5 = true;
  const QString quitTip = reader.Text("quittip");
  if (quitTip == "1" || quitTip.isEmpty()) w.TntCheckBox4 = true;
  if (reader.Text("autojiexi") == "1") w.TntCheckBox3 = true;
  const QString aero = reader.Text("aero");
  // "3" is the stored form of off, and the full save writes "1" or "3". Any other non-blank value
  // leaves the current state.
  if (aero == "3") w.TntCheckBox11 = false;
  else if (aero.isEmpty()) w.TntCheckBox11 = true;
  if (reader.Text("fixflv") == "1") w.TntCheckBox2 = true;
  if (reader.Text("closefilecheck") == "1") w.TntCheckBox10 = true;
  // Both file-name prefix switches are on unless the key reads exactly "0".
  w.idInFileName = reader.Text("idinfilename") != "0";
  w.sourceInFileName = reader.Text("artorinfilename") != "0";
  w.optionsVisible = reader.Text("moresettings") == "1";
  reader.ReadNumber("segmentsatonce", &w.segmentsAtOnce);
  // Clamped in the same way as maxthread: a stored 0 becomes 1, and anything above the engine's
  // maximum becomes that maximum.
  w.segmentsAtOnce = std::clamp(w.segmentsAtOnce, 1, engine::kMostSegmentsAtOnce);
}

void WritePlacement(platform::IniProfile& ini, const MainWindowState& w) {
  // While maximised, the last restored placement is kept in the file. The max flag is written
  // separately by WriteMaximised.
  if (w.maximised) return;
  ini.Write(kMainForm, "left", QString::number(w.left));
  ini.Write(kMainForm, "top", QString::number(w.top));
  ini.Write(kMainForm, "height", QString::number(w.height));
  ini.Write(kMainForm, "width", QString::number(w.width));
}

// The keys both saves write, in the order of the full save; `full` adds the ones only the close
// writes.
void WriteDownloadKeys(platform::IniProfile& ini, const MainWindowState& w, bool full) {
  const auto write = [&ini](const char* key, const QString& value) {
    ini.Write(kDownloadSet, key, value);
  };
  write("speedlimitid", QString::number(w.TntComboBox1));
  write("myCache", QString::number(w.SpinEdit2));
  write("maxthread", QString::number(w.SpinEdit1));
  write("successmusic", Switch(w.TntCheckBox6));
  write("fixflv", Switch(w.TntCheckBox2));
  write("closefilecheck", Switch(w.TntCheckBox10));
  // The full-only keys are written in place, which keeps the order of the full save.
  if (full) write("group", Switch(w.TntCheckBox13));
  write("allsuccessmusic", Switch(w.TntCheckBox7));
  if (full) write("aero", w.TntCheckBox11 ? "1" : "3");
  write("autobing", Switch(w.TntCheckBox9));
  write("autodelete", Switch(w.TntCheckBox8));
  if (full) write("autodel", Switch(w.TntCheckBox12));
  write("creatlink", Switch(w.TntCheckBox5));
  write("quittip", Switch(w.TntCheckBox4));
  write("autojiexi", Switch(w.TntCheckBox3));
  write("segmentsatonce", QString::number(w.segmentsAtOnce));
  write("moresettings", Switch(w.optionsVisible));
  if (full) {
    write("idinfilename", Switch(w.idInFileName));
    write("artorinfilename", Switch(w.sourceInFileName));
  }
}

}  // namespace

// The size is reset to 1024x600 first, so a missing key falls back to that size. When max is
// "true" the function returns before reading any coordinate, and left and top keep their prior
// values. Each key parses on its own, so one bad value affects only its own field.
void LoadWindowPlacement(Session& session) {
  const platform::IniProfile ini(SettingsPath(session));
  MainWindowState& w = session.window;
  w.width = 1024;
  w.height = 600;
  if (ini.Read(kMainForm, "max") == "true") {
    w.maximised = true;
    return;
  }
  const std::pair<const char*, int*> keys[] = {
      {"left", &w.left}, {"top", &w.top}, {"height", &w.height}, {"width", &w.width}};
  for (const auto& [key, target] : keys) {
    bool ok = false;
    const int value = ini.Read(kMainForm, key).trimmed().toInt(&ok);
    if (ok) *target = value;
  }
}

void LoadDownloadSettings(Session& session) {
  try {
    // The catch keeps a parse failure from ever reaching window creation.
    ReadDownloadKeys(SettingsReader(session), session);
  } catch (const NotANumber&) {
    // The keys after the one that did not read keep their design states.
  }
}

void LoadTrayHintSetting(Session& session) {
  const platform::IniProfile ini(SettingsPath(session));
  // Only "1" marks the balloon as shown. Any other value leaves trayHintPending true.
  if (ini.Read(kDownloadSet, "show") == "1") session.trayHintPending = false;
}

void SaveSettings(const Session& session) {
  platform::IniProfile ini(SettingsPath(session));
  WritePlacement(ini, session.window);
  WriteDownloadKeys(ini, session.window, true);
}

void SaveSettingsBeforeRestart(const Session& session) {
  platform::IniProfile ini(SettingsPath(session));
  WritePlacement(ini, session.window);
  // The five full-only keys keep whatever the file already holds.
  WriteDownloadKeys(ini, session.window, false);
}

void WriteMaximised(const Session& session, bool maximised) {
  // Written immediately on each maximise or restore command. LoadWindowPlacement compares against
  // the exact text "true".
  platform::IniProfile(SettingsPath(session)).Write(kMainForm, "max", maximised ? "true" : "false");
}

void WriteTrayHintShown(const Session& session) {
  platform::IniProfile(SettingsPath(session)).Write(kDownloadSet, "show", "1");
}

}  // namespace app
