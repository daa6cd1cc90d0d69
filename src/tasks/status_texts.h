#pragma once

#include <QString>

// The status texts of rows and tasks.
namespace tasks::status {

inline const QString kStopped = "停止";
inline const QString kWaiting = "等待";
inline const QString kDownloading = "下载中";
inline const QString kPaused = "暂停";
inline const QString kFailed = "失败";
inline const QString kFinished = "下载完毕";
inline const QString kDeleted = "删除";
// Written by a worker that completed its file; the refresh tick turns it into kFinished.
inline const QString kCompleted = "完成";

}  // namespace tasks::status
