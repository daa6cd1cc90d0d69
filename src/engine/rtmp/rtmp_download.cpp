#include "engine/rtmp/rtmp_download.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "components/checked_fetch.h"
#include "engine/rtmp/media_repair.h"
#include "engine/run/download_run.h"
#include "engine/transfer/container_magic.h"
#include "engine/transfer/file_names.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/process_runner.h"

namespace engine {
namespace {

constexpr int kBlockBytes = 256;
constexpr int kReadWaitMs = 100;
constexpr int kLateErrorPercent = 95;
constexpr qint64 kLargestShortfall = 1000000;
constexpr qint64 kSmallestTotal = 1000;
constexpr qint64 kBusyFileWaitMs = 3000;
constexpr int kSignTail = 32;  // output kept between blocks, so a sign cut in two is still seen

using platform::CommandLine;

// The text between `start` and `end` after the first `start`; empty without both.
QByteArray Inside(const QByteArray& text, const QByteArray& start, const QByteArray& end) {
  const qsizetype from = text.indexOf(start);
  if (from < 0) return {};
  const qsizetype to = text.indexOf(end, from + start.size());
  return to < 0 ? QByteArray() : text.mid(from + start.size(), to - from - start.size());
}

int PercentDone(const tasks::Rmusic& task) {
  const qint64 total = task.TotalSize;
  return total > 0 ? static_cast<int>(std::lround(100.0 * double(task.Done) / double(total))) : 0;
}

void ApplyProgress(RtmpDownloadView& v, const RtmpProgress& progress) {
  if (progress.kilobytes <= 0) return;
  const double totalKb = progress.percent > 1 ? progress.kilobytes / (progress.percent / 100) : 0;
  if (v.task.TotalSize == -1 && totalKb > 0) v.task.TotalSize = std::llround(totalKb * 1000);
  v.total = v.task.TotalSize;
  v.received = std::llround(progress.kilobytes * 1000);
  v.task.Done = v.received;
}

// Repairs the tail of a temporary file that is to be resumed; false when its head cannot be read.
bool RepairForResume(RtmpDownloadView& v, const QString& temp) {
  QFile file(temp);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray kind = ContainerOfHead(file.read(kHeadLength));
  file.close();
  if (kind == ".flv") RepairFlvTail(temp, v.log);
  if (kind == ".mp4") RepairMp4Tail(temp, v.log);
  return true;
}

// How a downloader's run went.
struct DownloaderRun {
  int failure = -1;   // the failure flag: -1 while no sign of a failure was seen
  int exitCode = -1;  // when it ended by itself
};

DownloaderRun WatchDownloader(RtmpDownloadView& v, const QString& commandLine) {
  DownloaderRun run;
  int& failure = run.failure;
  platform::ChildProcess process;
  if (!process.Start(commandLine, QCoreApplication::applicationDirPath(),
                     platform::ChildProcess::Output::Piped)) {
    v.log(QStringLiteral("无法启动rtmp下载程序: ") + process.StartError(), 3);
    failure = 0;
    return run;
  }
  QByteArray recent;  // the last bytes read, for signs that span two blocks
  bool cannotOpen = false;
  bool ended = false;
  QByteArray block;
  for (;;) {
    const platform::ChildProcess::Read read = process.ReadOutput(&block, kBlockBytes, kReadWaitMs);
    if (read == platform::ChildProcess::Read::End) {
      ended = true;
      break;
    }
    if (v.task.ExternalStop != tasks::kFlagClear) break;
    if (read == platform::ChildProcess::Read::Nothing) continue;
    recent = recent.right(kSignTail) + block;
    cannotOpen = cannotOpen || recent.contains("Failed to open file");
    if (block.toLower().contains("error") && PercentDone(v.task) < kLateErrorPercent) {
      failure = 0;
      break;
    }
    if (const std::optional<RtmpProgress> progress = ParseRtmpProgress(block))
      ApplyProgress(v, *progress);
  }
  if (ended && v.task.ExternalStop == tasks::kFlagClear) {
    if (v.total - v.received > kLargestShortfall) failure = 0;
    run.exitCode = process.WaitForExit();
  }
  if (cannotOpen) failure = 0;
  // None survives an attempt: a downloader still running when reading stopped goes now.
  process.Terminate();
  return run;
}

}  // namespace

platform::CommandLine RtmpCommandLine(const tasks::Rmusic& task, const QString& downloader,
                                      const QByteArray& address, const QByteArray& swfUrl,
                                      const QByteArray& playPath, const QString& targetPath) {
  QString page = task.PageUrl.get();
  if (const qsizetype at = page.indexOf("&format="); at >= 0) page.truncate(at);
  const QString swf = QString::fromUtf8(task.SwfUrl.get().trimmed());
  const QString rtmp = QString::fromUtf8(address);
  const QString output = targetPath + ".bc";
  const QByteArray key = task.SourceKey.get();
  const bool sohuHd = task.SourceName.get() == QStringLiteral("搜狐高清") || key == "SOHUHD";
  CommandLine line(downloader);
  if (!swf.isEmpty() && sohuHd) {
    line.Text(" -r ").Arg(rtmp).Text(" --swfUrl  ").Arg(swf).Text("  --pageUrl ").Arg(page);
    line.Text("  --flv ").Arg(output);
    return line;
  }
  if (key == "YOUKUHD") {
    line.Text(" -r ").Arg(rtmp).Text(" --swfUrl  ").Arg(QString::fromUtf8(swfUrl.trimmed()));
    line.Text(" --flv ").Arg(output);
    return line;
  }
  if (key == "SOHUHD") {
    line.Text("  -r ").Arg(rtmp).Text(" -a ").Arg("vod").Text(" -y ").Arg(QString::fromUtf8(playPath));
    line.Text(" --swfUrl  ").Arg(swf).Text("  --pageUrl ").Arg(page);
    line.Text("  --flv ").Arg(output);
    return line;
  }
  const QString play = QString::fromUtf8(Inside(address, "mp4:", ".mp4"));
  line.Text(" -r ").Arg(rtmp).Text(" --playpath ").Arg("mp4:" + play + ".mp4");
  line.Text(" --swfUrl  ").Arg(swf).Text("  --pageUrl ").Arg(page);
  line.Text("  --flv ").Arg(output);
  return line;
}

std::optional<RtmpProgress> ParseRtmpProgress(const QByteArray& block) {
  const QByteArray text = block.toLower();
  if (text.indexOf("sec") < 1 || text.contains("info") || text.contains("language")) return std::nullopt;
  bool kbOk = false;
  const double kilobytes = Inside(text, "\r", "kb").trimmed().toDouble(&kbOk);
  if (!kbOk) return std::nullopt;
  RtmpProgress progress{kilobytes, 0};
  bool percentOk = false;
  const double percent = Inside(text, "(", ")").replace("%", "").trimmed().toDouble(&percentOk);
  if (percentOk) progress.percent = percent;
  return progress;
}

qint64 DownloadRtmp(RtmpDownloadView& v) {
  const QString downloader = v.toolFolder + kRtmpDownloader;
  QDir().mkpath(v.toolFolder);
  // Without an update server (an album of the user's own) there is nobody to ask.
  if (!QFileInfo::exists(downloader) && !v.updateBase.isEmpty()) {
    v.log(QStringLiteral("正在更新rtmp下载组件......请稍候"), 3);
    const bool fetched = components::FetchCheckedProgram(
        v.updateBase + QStringLiteral("/vemlor_update/qorvi_downrtmp.exe"), downloader, v.downloaderMd5);
    v.log(fetched ? QStringLiteral("更新rtmp下载组件成功,即将开始下载") : QStringLiteral("更新rtmp下载组件失败"), 3);
  }
  const QString temp = TempPathFor(v.targetPath);
  if (v.task.SourceKey.get() == "YOUKUHD") QFile::remove(temp);  // its streams cannot be resumed
  CommandLine commandLine =
      RtmpCommandLine(v.task, downloader, v.address, v.swfUrl, v.playPath, v.targetPath);
  if (!commandLine.Line()) {
    // A value of a site or an answer would have changed what the downloader does.
    v.log(commandLine.Refusal(), 3);
    return result::kNoRequest;
  }
  v.log(QStringLiteral("命令行:") + *commandLine.Line(), 3);
  if (!QFileInfo::exists(downloader)) {
    v.log(QStringLiteral("找不到rtmp下载模块,请安装最新版Vemlor"), 3);
    return result::kRunEnds;
  }
  if (!QFileInfo::exists(temp)) {
    QFile created(temp);
    if (!created.open(QIODevice::WriteOnly) && !QFileInfo::exists(temp)) {
      v.closeTempStream();
      return result::kCannotCreate;
    }
  } else {
    if (!RepairForResume(v, temp)) {
      // Every attempt ends its own downloader, and other tasks' downloaders hold other files:
      // a passing fault gets one more read.
      platform::AppClock().SleepMs(kBusyFileWaitMs);
      RepairForResume(v, temp);
    }
    commandLine.Text(" -e");
  }
  v.closeTempStream();
  const DownloaderRun run = WatchDownloader(v, *commandLine.Line());
  const bool stopped = v.task.ExternalStop != tasks::kFlagClear;
  if (run.failure != -1 || stopped) return result::kEndedShort;
  if (v.task.TotalSize <= kSmallestTotal) {
    // Without a size only the downloader's own word, its exit status 0, tells the stream arrived
    // whole; without that the walk tries again and the temporary file stays for the resume.
    if (run.exitCode != 0) {
      v.log(QStringLiteral("rtmp下载结束,但无法确认文件大小,稍后重试"), 3);
      return result::kEndedShort;
    }
    v.task.TotalSize = QFileInfo(temp).size();
  }
  v.total = v.received = v.task.TotalSize;
  v.task.Done = static_cast<qint64>(v.task.TotalSize);
  // Complete only once the file check has seen the file: that check marks the task.
  if (!QFile::rename(temp, v.targetPath)) return result::kEndedShort;
  return result::kComplete;
}

}  // namespace engine
