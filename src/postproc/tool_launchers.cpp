/*
 * Starts the two helper programs from the main window. The converter's folder comes from a
 * registry value, and the converter starts only when that folder holds all three of its files;
 * otherwise the converter's web page is opened. The standalone merge program is copied with its
 * joiners into the tool folder when an install folder is given, then started; when it is still
 * missing, a dialog says where to get it.
 */
#include "postproc/tool_launchers.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

#include "platform/dialog_service.h"
#include "platform/registry.h"

namespace postproc {

void LaunchConverter(const QString& siteBase, const LaunchServices& services) {
  // Opened with creation allowed: the key is there after the first use, as the converter expects.
  std::optional<platform::RegistryKey> key =
      platform::RegistryKey::Open(platform::Hive::ClassesRoot, "Software\\qorvicover", true);
  // The open with the flag false is tried only when the first open gives nothing, so an existing
  // path can still be read.
  if (!key) key = platform::RegistryKey::Open(platform::Hive::ClassesRoot, "Software\\qorvicover", false);
  const QString folder = key ? key->ReadString("path").trimmed() : QString();
  bool installed = !folder.isEmpty();
  // installed stays true only when the path is non-empty and each of the three files exists in
  // that folder.
  for (const char* file : {"/convert.exe", "/mencoder.exe", "/ffmpeg.exe"})
    installed = installed && QFileInfo::exists(folder + file);
  if (installed)
    services.start(folder + "/convert.exe");
  else
    services.openPage(siteBase + "/convert/index.htm");
}

void LaunchStandaloneMerge(const QString& installFolder, const QString& toolFolder,
                           const QString& siteBase, const LaunchServices& services) {
  // Only files missing from the tool folder are copied, so existing copies are kept. The folders
  // are joined by plain concatenation, so both must end with a separator.
  if (!installFolder.isEmpty())
    for (const char* file : {"bing.exe", "flvjoin.exe", "mp4join.exe"})
      if (!QFileInfo::exists(toolFolder + file)) QFile::copy(installFolder + file, toolFolder + file);
  if (QFileInfo::exists(toolFolder + "bing.exe")) {
    services.start(toolFolder + "bing.exe");
    return;
  }
  platform::Dialogs().Ask({MissingMergeComponents(siteBase), "错误", platform::DialogIcon::Information});
}

QString MissingMergeComponents(const QString& siteBase) {
  return QStringLiteral("没有找到合并组件,请访问") + siteBase + QStringLiteral("下载安装最新的Vemlor");
}

}  // namespace postproc
