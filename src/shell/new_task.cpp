#include "shell/new_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/dialog_service.h"
#include "platform/free_space.h"
#include "platform/ini_profile.h"
#include "platform/locale_codepage.h"
#include "platform/registry.h"
#include "shell/album_naming.h"
#include "shell/program_copy.h"
#include "tasks/build_task_list.h"
#include "tasks/file_base.h"
#include "tasks/format.h"
#include "tasks/list_files.h"

namespace app {
namespace {

constexpr char kChoicesKey[] = "Software\\qorvi\\downloadset";
constexpr char kFallbackFolder[] = "FDownload/";

// A folder whose free space cannot be learnt leaves the label as it was.
void ShowFreeSpace(const QString& folder, QString& label) {
  const qint64 free = platform::FreeSpace(folder);
  if (free >= 0) label = "剩余空间:" + tasks::FormatSize(free);
}

QString WithSlash(QString folder) {
  folder = folder.trimmed();
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}

void Refuse(const QString& text) {
  platform::Dialogs().Ask({text, "错误"});
}

// A character of GB2312's Chinese block (0xB0A1 to 0xD7F9) in the folder's 936 form.
bool HoldsChinese(const QString& folder) {
  const QByteArray bytes = platform::ToCodePage(folder, 936);
  for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) continue;
    const int code = lead << 8 | static_cast<unsigned char>(bytes[i + 1]);
    if (code >= 0xB0A1 && code <= 0xD7F9) return true;
    ++i;
  }
  return false;
}

QString SettingsFile(const Session& session) { return session.toolFolder + "tesraset.ini"; }

}  // namespace

NewTaskChoices FillNewTask(const Session& session) {
  NewTaskChoices c;
  c.albumName = session.album.AlbumName;
  c.source = session.album.AlbumType == "2" ? QStringLiteral("QORVI多地址专辑")
             : session.table.Count() > 0 ? session.table[0].SourceName.get()
                                         : QString();
  c.taskCount = QString::number(session.table.Count());
  c.folder = session.window.TntEdit1;
  c.autoMerge = session.window.TntCheckBox9;
  c.deleteEnabled = session.window.TntCheckBox8Enabled;
  c.deleteAfterMerge = session.window.TntCheckBox8;
  c.desktopShortcut = session.window.TntCheckBox5;
  const QString& album = session.album.albumFolder;
  const platform::IniProfile settings(SettingsFile(session));
  c.idPrefix = !QFileInfo::exists(album + tasks::kNoIdFlagFile) &&
               settings.Read("downloadset", "idinfilename") != "0";
  c.sourcePrefix = !QFileInfo::exists(album + tasks::kNoSourceFlagFile) &&
                   settings.Read("downloadset", "artorinfilename") != "0";
  ShowFreeSpace(c.folder, c.freeSpace);
  if (auto key = platform::RegistryKey::Open(platform::Hive::LocalMachine, kChoicesKey, false)) {
    c.startNow = !key->ReadString("autostart").trimmed().isEmpty();
    c.minimise = key->ReadString("automini") == "1";
  }
  return c;
}

void ChooseNewTaskFolder(const Session& session, NewTaskChoices& choices, const QString& chosen) {
  const QString folder = WithSlash(chosen);
  platform::IniProfile(SettingsFile(session)).Write("downloadset", "videopath", folder);
  const QString fallback = QDir::homePath() + "/" + kFallbackFolder;
  if (!QDir().mkpath(choices.folder) || !QDir().mkpath(folder)) {
    Refuse("设置的目录无效,请重新设置");
    choices.folder = fallback;
    return;
  }
  if (QFileInfo(platform::Through936(folder)).isDir()) {
    if (auto key = platform::RegistryKey::Open(platform::Hive::LocalMachine, "Software\\qorvi\\ostra", true))
      key->WriteString("savepath", folder);
    ShowFreeSpace(folder, choices.freeSpace);
    choices.folder = folder;
    return;
  }
  Refuse(session.localeId == platform::kLocaleSimplifiedChinese
             ? "设置的目录无效,请重新设置"
             : "设置的目录无效,您当前是非简体中文系统,请不要设置含有中文路径的目录");
  choices.folder = fallback;
}

bool AcceptNewTask(Session& session, const NewTaskChoices& c, const std::function<void()>& startAll) {
  const QString folder = WithSlash(platform::Through936(c.folder));
  QDir().mkpath(folder);
  if (session.localeId != platform::kLocaleSimplifiedChinese && HoldsChinese(folder)) {
    Refuse("您当前系统语言不是简体中文,下载路径不能含有任何汉字");
    return false;
  }
  if (!QFileInfo(folder).isDir()) {
    Refuse("设置目录无效,请重新设置下载目录");
    return false;
  }
  if (folder.contains('#')) {
    Refuse("路径中不能含有#等特殊字符,请重新设置下载目录");
    return false;
  }
  session.window.TntEdit1 = folder;
  session.album.albumFolder =
      platform::Form936(AlbumFolderFor(folder, session.album.AlbumName, session.localeId));
  session.album.plainAlbumFolder = folder + session.album.AlbumName + "/";
  const QString& album = session.album.albumFolder;
  QDir().mkpath(album);
  if (!c.idPrefix) QFile(album + tasks::kNoIdFlagFile).open(QIODevice::WriteOnly);
  if (!c.sourcePrefix) QFile(album + tasks::kNoSourceFlagFile).open(QIODevice::WriteOnly);
  tasks::AssignFileBases(session.table, c.idPrefix, c.sourcePrefix);
  RefreshProgramCopy(session);
  MainWindowState& w = session.window;
  w.TntCheckBox9 = c.autoMerge;
  w.TntCheckBox8Enabled = c.autoMerge;
  w.TntCheckBox8 = c.autoMerge && c.deleteAfterMerge;
  session.merge.deleteSources = w.TntCheckBox8;
  w.TntCheckBox5 = c.desktopShortcut;
  w.idInFileName = c.idPrefix;
  w.sourceInFileName = c.sourcePrefix;
  session.openNewTaskDialog = false;
  session.list.Clear();
  tasks::BuildTaskList(session.table, session.album, session.list,
                       {w.TntCheckBox13, session.localeId, &session.groupCounter});
  if (c.startNow && startAll) startAll();
  if (auto key = platform::RegistryKey::Open(platform::Hive::LocalMachine, kChoicesKey, true)) {
    key->WriteString("autostart", c.startNow ? "1" : "");
    key->WriteString("automini", c.minimise ? "1" : "0");
  }
  if (session.showMergeSwitches) session.showMergeSwitches();
  return true;
}

}  // namespace app
