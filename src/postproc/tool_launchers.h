#pragma once

#include <QString>
#include <functional>

// The main window's launchers of the programs beside this one: the separately installed
// converter and the standalone merge program.
namespace postproc {

struct LaunchServices {
  std::function<bool(const QString& program)> start;  // a program with its window, not waited for
  std::function<void(const QString& address)> openPage;
};

// "Vemlor转换工具": starts the converter named by the registry ("Software\qorvicover", value
// "path") when its three files are there, else opens the converter's page on the maker's site.
void LaunchConverter(const QString& siteBase, const LaunchServices& services);

// "Vemlor合并(独立版)": copies the merge program and the joiners missing in the tool folder from
// the install folder, then starts the merge program; without it, says where to get it.
void LaunchStandaloneMerge(const QString& installFolder, const QString& toolFolder,
                           const QString& siteBase, const LaunchServices& services);

// What the merge windows say when their programs are missing.
QString MissingMergeComponents(const QString& siteBase);

}  // namespace postproc
