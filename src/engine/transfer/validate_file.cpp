// The check after a complete transfer: the head decides the container and the extension, and the
// size must match what the server announced.
#include <QFile>
#include <QFileInfo>

#include "engine/run/download_run.h"
#include "engine/transfer/container_magic.h"
#include "engine/transfer/file_names.h"
#include "engine/transfer/probe_request.h"
#include "platform/locale_codepage.h"

namespace engine {

qint64 DownloadRun::ValidateFile(qint64 outcome) {
  if (!AcceptsFinishedFile()) return result::kEndedShort;
  MarkComplete();
  env.branches->FetchSubtitle(*this);
  succeeded_ = true;
  return outcome;
}

// False when the file is rejected and deleted. A file that cannot be checked (unreadable, or the
// rename to its container's extension fails) is accepted under the name it has.
bool DownloadRun::AcceptsFinishedFile() {
  if (family == SourceFamily::Qiyi && env.settings.localeId == platform::kLocaleSimplifiedChinese)
    env.branches->RebaseFlvTimestamps(*this, FTargetPath);
  QFile file(FTargetPath);
  if (!file.open(QIODevice::ReadOnly)) return true;
  const QByteArray kind = ContainerOfHead(file.read(kHeadLength));
  file.close();
  if (kind.isEmpty()) {
    QFile::remove(FTargetPath);
    return false;
  }
  const QString kindPath = WithExtension(FTargetPath, kind);
  if (kindPath != FTargetPath && !QFile::rename(FTargetPath, kindPath)) return true;
  FTargetPath = kindPath;
  FExt = kind;
  task.Ext.set(kind);

  if (FRtmpDownload || env.controls.closeFileCheck) return true;
  Log(QStringLiteral("正在校验已下载的文件......"), 3);
  if (FExpectedSize <= 0) return true;
  const qint64 size = QFileInfo(FTargetPath).size();
  if (size == FExpectedSize) {
    Log(QStringLiteral("校验成功,下载完毕"), 3);
    return true;
  }
  FExpectedSize = SizeProbe(*this, platform::ToAnsi(task.LastUrl.get()));
  if (size != FExpectedSize) {
    QFile::remove(FTargetPath);
    return false;
  }
  Log(QStringLiteral("二次校验成功,下载完毕"), 3);
  return true;
}

}  // namespace engine
