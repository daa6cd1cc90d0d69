#pragma once

#include <QString>
#include <functional>

#include "shell/session.h"

namespace app {

// What the new task dialog shows and the user chooses.
struct NewTaskChoices {
  QString albumName;
  QString source;
  QString taskCount;
  QString folder;     // "保存位置:"
  QString freeSpace;  // "剩余空间:" …
  bool autoMerge = false;         // "自动合并分段视频"
  bool deleteAfterMerge = false;  // "自动合并后删除原文件"
  bool deleteEnabled = false;
  bool startNow = false;          // "立即开始下载"
  bool desktopShortcut = false;   // "创建桌面快捷方式(方便继续下载)"
  bool idPrefix = true;           // "使用ID作为文件名前缀"
  bool sourcePrefix = true;       // "使用来源作为文件名前缀"
  bool minimise = false;          // "开始下载后最小化窗口"
};

// The dialog as start-up fills it, from the album, the main window and the stored choices.
NewTaskChoices FillNewTask(const Session& session);
// "浏览" with a chosen folder: checked, created and stored, or refused with a message.
void ChooseNewTaskFolder(const Session& session, NewTaskChoices& choices, const QString& chosen);
// "开始": fixes the album folder and the file names, carries the choices over to the main window,
// rebuilds the list and, when asked, starts every download. False when the folder is refused (the
// user has been told; the dialog stays).
bool AcceptNewTask(Session& session, const NewTaskChoices& choices,
                   const std::function<void()>& startAll);

}  // namespace app
