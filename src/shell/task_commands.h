#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "shell/session.h"

namespace app {

// What the commands hand to the desktop; the window provides them, tests record them.
struct DesktopEffects {
  std::function<void(const QString& target, const QString& mode)> open;  // mode "path" selects
  std::function<void(const QString& text)> copyToClipboard;
  std::function<void()> showBusyTrayIcon;
};

enum class SearchEngine { Baidu, Google };

// The commands of the main window that act on tasks. Rows are positions in the task list;
// `selected` lists the selected rows in list order.
class TaskCommands {
 public:
  TaskCommands(Session& session, DesktopEffects effects);

  void StartAll();
  void PauseAll();
  void StartSelected(const QList<int>& selected);
  void PauseSelected(const QList<int>& selected);
  void Redownload(const QList<int>& selected);
  void DeleteSelected(const QList<int>& selected);
  void CreateDesktopShortcut();
  void OpenAlbumFolder();
  void OpenContainingFolder(const QList<int>& selected);
  void CopyAddress(const QList<int>& selected);
  void Play(const QList<int>& selected);
  void Preview(const QList<int>& selected);
  void Search(const QList<int>& selected, SearchEngine engine);
  void DoubleClick(const QList<int>& selected);

  // The program copy in the album folder: "dud00" + album id + ".exe".
  QString ProgramCopyPath() const;

 private:
  void PrepareStart();
  bool WriteDesktopShortcut();
  tasks::Rmusic& TaskOf(int row);
  QString Status(int row) const;
  void SetStatus(int row, const QString& status);
  void StopTask(int row, const QString& status);
  void LogPaused(int row, const QString& suffix);
  QString TaskFile(int row, bool temporary);

  Session& session_;
  DesktopEffects effects_;
};

// The address of a web search for a name (UTF-8, escaped).
QString SearchAddress(const QString& name, SearchEngine engine);

}  // namespace app
