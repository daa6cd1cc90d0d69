#include "shell/app_worker_host.h"

#include "platform/sound.h"

namespace app {

AppWorkerHost::AppWorkerHost(Session& session) : session_(session) {}

void AppWorkerHost::AddLogRow(int level, const QString& message) { session_.log.Add(message, level); }

void AppWorkerHost::PlaySuccessSound() {
  platform::PlaySound(session_.installFolder + "success.wav");
}

void AppWorkerHost::ShowDiskFullBalloon() {
  const QString title = "磁盘空间不足";
  const QString text = "Vemlor将暂停下载,请清理磁盘后重启Vemlor继续";
  if (showBalloon) showBalloon(title, text);
  else session_.log.Add(title + ": " + text, 1);
}

}  // namespace app
