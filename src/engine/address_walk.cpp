// The course of one run: resolver, address list, playlist decision, and the walk over the list.
#include "engine/run/download_run.h"

#include <cstdlib>

#include <QFile>
#include <QFileInfo>

#include "engine/renewal/pptv_key_repair.h"
#include "engine/renewal/site_renewals.h"
#include "engine/transfer/address_probe.h"
#include "engine/transfer/file_names.h"
#include "engine/transfer/liveness.h"
#include "engine/transfer/temp_file_lock.h"
#include "platform/clock.h"
#include "platform/free_space.h"
#include "platform/locale_codepage.h"
#include "tasks/file_base.h"
#include "tasks/status_texts.h"

namespace engine {
namespace {

constexpr int kRenewalBudget = 6;
constexpr qint64 kStaleTempLimit = 1000000;
constexpr qint64 kDiskSpaceFloor = 1000000;
constexpr qint64 kDiskBalloonPauseMs = 7000;
constexpr qint64 kRetryWaitMs = 5000;
constexpr int kQuickFileRetries = 3;
// Rounds of asking the resolver again that bring no new byte before the run stops asking: each
// entry after them gets one attempt.
constexpr int kFruitlessResolveRounds = 10;
constexpr qint64 kFruitlessResolveWaitMs = 1000;
constexpr int kWaitedFileRetries = 3;

bool IsTargetExtension(const QByteArray& ext) {
  return ext == ".flv" || ext == ".mp4" || ext == ".f4v";
}

}  // namespace

DownloadRun::DownloadRun(tasks::Rmusic& task, const QByteArray& noResume, const QByteArray& referer,
                         const QByteArray& currentUrl, const QString& fileBase,
                         tasks::Locked<tasks::AddressLines>& altAddresses,
                         tasks::Locked<tasks::AddressLines>& addresses,
                         WorkerEnvironment environment)
    : task(task),
      env(std::move(environment)),
      family(FamilyOf(task.SourceName.get(), task.SourceKey.get())),
      FAltAddresses(altAddresses),
      FAddresses(addresses),
      FAddress(currentUrl),
      FRenewUrl(task.RenewUrl.get()),
      FNoResume(noResume),
      FReferer(referer),
      FUserAgent(platform::ToAnsi(task.UserAgent.get())),
      FBaseName(tasks::BaseNameOf(fileBase)),
      FSegmentNo(task.SegmentNo) {}

bool DownloadRun::Stopped() const { return task.PauseRequest != tasks::kFlagClear || FStop; }

void DownloadRun::Execute() {
  Run();
  // Every run ends here. One that neither finished nor was paused must not leave the row
  // "下载中" with no worker behind it.
  if (!succeeded_ && !Stopped()) task.Status.set(tasks::status::kFailed);
  task.Stopping = tasks::kFlagClear;
  task.WorkerAttached = tasks::kFlagClear;
}

void DownloadRun::Run() {
  FBestBytes = 0;
  FPageReplies = 0;
  FContentRangeTotal = 0;
  renewalBudget_ = kRenewalBudget;
  fruitlessResolves_ = 0;
  resolvedBytes_ = 0;
  task.TotalSize = -1;
  if (Stopped()) return;
  if (!FRenewUrl.trimmed().isEmpty()) {
    Log(QStringLiteral("正在获取下载地址......"), 3);
    env.branches->ResolveAddress(*this);
  }
  const QByteArray listText = FAddresses.update([&](tasks::AddressLines& lines) {
    if (!FAddress.isEmpty()) lines << FAddress << FAddress;
    for (QByteArray& line : lines) line.replace("&amp;", "&");
    return lines.join("\r\n");
  });
  const QByteArray streamKind = task.StreamKind.get();
  if ((streamKind == "LIVE_M3U8" || streamKind == "M3U8") && FHlsKey.trimmed().isEmpty())
    FHlsKey = "m3u8";
  // A playlist address means plain segments, unless a resolver found the segments' key: that
  // key is what decrypts them.
  if (listText.indexOf(".m3u8") >= 10 && FHlsKey.trimmed().isEmpty()) FHlsKey = "m3u8";
  if (!FHlsKey.trimmed().isEmpty()) {
    succeeded_ = env.branches->RunPlaylist(*this);
    return;
  }
  Walk();
}

void DownloadRun::Walk() {
  qsizetype index = 0;
  while (index < FAddresses.get().size()) {
    if (Stopped()) {
      env.branches->SaveLiveRecording(*this);
      return;
    }
    PrepareEntry(index);
    Log(FTargetPath, 3);
    attemptCounter_ = 1;
    FTotal = 0;
    switch (TryEntry()) {
      case EntryOutcome::Succeeded:
      case EntryOutcome::EndRun:
        return;
      case EntryOutcome::Left:
        break;
    }
    switch (LeaveEntry(index, FAddresses.get().size())) {
      case WalkStep::NextEntry:
        ++index;
        break;
      case WalkStep::RestartAtSecond:
        // A resolver that replaced the list with its one find must not see it skipped.
        index = FAddresses.get().size() > 1 ? 1 : 0;
        break;
      case WalkStep::EndRun:
        return;
    }
  }
}

void DownloadRun::PrepareEntry(qsizetype index) {
  const QByteArray previous = FAddress;
  FAddress = FAddresses.update([&](tasks::AddressLines& lines) { return lines.value(index); });
  const bool entryChanged = FAddress != previous;
  task.CurrentUrl.set(platform::FromAnsi(FAddress));
  const tasks::AddressLines alternatives = FAltAddresses.get();
  if (!alternatives.isEmpty()) FAltUrl = alternatives.first();
  RenewForSite(*this);
  FResolvedUrl.clear();
  ProbeEntryAddress(*this);
  if (!FResolvedUrl.trimmed().isEmpty()) {
    FRequestUrl = FAddress = FResolvedUrl;
    FExt = FExt.toLower();
  } else {
    FRequestUrl = FAddress;
    FExt = ".flv";
  }
  if (!IsTargetExtension(FExt)) FExt = ".flv";
  task.Ext.set(FExt);
  FTargetPath = TargetPathFor(env.settings.albumFolder, FBaseName, FExt);
  const QString tempPath = TempPathFor(FTargetPath);
  if (entryChanged && QFileInfo::exists(tempPath) &&
      QFileInfo(tempPath).size() < kStaleTempLimit)
    RemoveUnlessLocked(tempPath);
  DeleteStaleTemporaries(env.settings.albumFolder, FBaseName, FExt);
}

DownloadRun::EntryOutcome DownloadRun::TryEntry() {
  for (;;) {
    if (Stopped()) {
      env.branches->SaveLiveRecording(*this);
      return EntryOutcome::EndRun;
    }
    if (QFileInfo::exists(FTargetPath)) {
      RemoveUnlessLocked(TempPathFor(FTargetPath));
      task.Status.set(tasks::status::kCompleted);
      succeeded_ = true;
      return EntryOutcome::Succeeded;
    }
    if (!GuardDiskSpace()) return EntryOutcome::EndRun;
    qint64 outcome = Attempt();
    // A live stream that closed has ended: what it sent is the recording, never to be fetched
    // again (a retry would start the stream over and lose it).
    if (IsLiveFile(task.StreamKind.get()) && !Stopped() && HoldsRecording())
      return EntryOutcome::Left;
    if (outcome == result::kComplete) outcome = ValidateFile(outcome);
    if (outcome == result::kComplete) return EntryOutcome::Succeeded;
    // A pause ends the attempt as an abort would; it is no failure of the address to log.
    if (Stopped()) {
      env.branches->SaveLiveRecording(*this);
      return EntryOutcome::EndRun;
    }
    const AfterFailure next = HandleFailedAttempt(outcome);
    if (next == AfterFailure::EndRun) return EntryOutcome::EndRun;
    if (family == SourceFamily::Pptv && !Stopped() && !RepairPptvKey(*this)) {
      Log(QStringLiteral("修复地址key出现错误"), 3);
      return EntryOutcome::Left;
    }
    if (Stopped()) {
      env.branches->SaveLiveRecording(*this);
      return EntryOutcome::EndRun;
    }
    if (next == AfterFailure::LeaveEntry) return EntryOutcome::Left;
  }
}

DownloadRun::AfterFailure DownloadRun::HandleFailedAttempt(qint64 outcome) {
  const QString code = QString::number(FStatusCode);
  if (outcome != result::kCannotCreate && outcome != result::kCannotWrite) fileFailures_ = 0;
  switch (outcome) {
    case result::kResolveAgain:
      // Ranged families come back here after every range; a server that only ever refuses must
      // not keep the worker asking for ever.
      if (FInFile > resolvedBytes_) {
        resolvedBytes_ = FInFile;
        fruitlessResolves_ = 0;
      } else if (++fruitlessResolves_ >= kFruitlessResolveRounds) {
        Log(QStringLiteral("多次重新获取地址后仍无法下载,切换下一个地址") + code, 3);
        return AfterFailure::LeaveEntry;
      } else if (fruitlessResolves_ > 1) {
        platform::AppClock().SleepMs(kFruitlessResolveWaitMs);
      }
      env.branches->ResolveAddress(*this);
      return AfterFailure::Retry;
    case result::kCannotCreate:
    case result::kCannotWrite:
      return HandleFileFailure(outcome);
    case result::kRunEnds:
      return AfterFailure::EndRun;
    case result::kEndedShort:
      if (attemptCounter_ > 2) {
        Log(QStringLiteral("无法与目标建立连接,正在重新建立连接...") + code, 3);
        return AfterFailure::LeaveEntry;
      }
      ++attemptCounter_;
      if (std::llabs(FTotal - FReceived) < 10000) {
        Log(QStringLiteral("正在校验文件...请稍候") + code, 3);
      } else {
        Log(QStringLiteral("下载过程中出现错误，等待5秒后重试...") + code, 3);
        platform::AppClock().SleepMs(kRetryWaitMs);
      }
      return AfterFailure::Retry;
    default:
      break;
  }
  if (outcome >= 0 && FTotal >= 5001) {
    if (FInFile > FBestBytes) {
      FBestBytes = FInFile;
      FBestAddress = FRequestUrl;
    }
    Log(QStringLiteral("下载过程中出现异常(%1),切换下一个地址").arg(FBestBytes) + code, 3);
  } else {
    Log(QStringLiteral("无法与目标建立连接,正在自动切换下一个地址") + code, 3);
  }
  return AfterFailure::LeaveEntry;
}

DownloadRun::AfterFailure DownloadRun::HandleFileFailure(qint64 outcome) {
  // Another address cannot help: the fault is on this side. A passing one (a file held a moment,
  // a disk being cleaned) gets its chances; one that stays ends the task with its reason.
  if (Stopped()) return AfterFailure::Retry;  // the caller ends the run
  ++fileFailures_;
  const bool creating = outcome == result::kCannotCreate;
  const QString what = creating ? QStringLiteral("无法创建文件") : QStringLiteral("无法写入文件");
  if (fileFailures_ > kQuickFileRetries + kWaitedFileRetries) {
    Log(QStringLiteral("%1,任务失败: %2 (%3)").arg(what, env.settings.albumFolder, fileError_), 1);
    return AfterFailure::EndRun;
  }
  Log(what + QString::number(FStatusCode) + QStringLiteral(": ") + fileError_, 3);
  if (fileFailures_ > kQuickFileRetries) platform::AppClock().SleepMs(kRetryWaitMs);
  return AfterFailure::Retry;
}

qint64 DownloadRun::Attempt() {
  try {
    if (FAddress.size() < 21) return result::kNoRequest;
    FRtmpDownload = FAddress.startsWith("rtmp");
    if (FRtmpDownload) return env.branches->DownloadRtmp(*this);
    const bool direct = !FAltUrl.trimmed().isEmpty() || IsOnServiceHost(FAddress) ||
                        IsUnprobedSource(family, task.StreamKind.get());
    if (!direct && !AddressIsAlive(*this)) return result::kNoRequest;
    return Transfer(FAddress, FTargetPath);
  } catch (...) {
    CloseAttempt();
    return result::kNoRequest;
  }
}

void DownloadRun::AttachCookies(platform::HttpRequest& request) const {
  if (!FUseCookieStore) {
    request.cookie = FCookie;
    return;
  }
  const WorkerCookies cookies = Cookies();
  request.cookies = cookies.jar;
  request.cookie = cookies.PlainCookie();
}

bool DownloadRun::HoldsRecording() const {
  return QFileInfo(TempPathFor(FTargetPath)).size() > 0 || QFileInfo::exists(FTargetPath);
}

bool DownloadRun::IsOnServiceHost(const QByteArray& address) const {
  const QByteArray domain = env.settings.serviceDomain;
  return !domain.isEmpty() && address.contains(domain);
}

DownloadRun::WalkStep DownloadRun::LeaveEntry(qsizetype index, qsizetype count) {
  if (env.branches->SaveLiveRecording(*this)) {
    succeeded_ = true;  // a live stream that ended leaves its recording as the finished file
    return WalkStep::EndRun;
  }
  const bool last = index >= count - 1;
  if (!last && (FStatusCode != 0 || renewalBudget_ < 1)) return WalkStep::NextEntry;
  if (last && renewalBudget_ < 1) {
    Log(QStringLiteral("全部下载失败,请稍后选中本任务点击重新解析按钮更新地址试试"), 1);
    return WalkStep::EndRun;
  }
  --renewalBudget_;
  if (task.RenewUrl.get().trimmed().isEmpty()) return WalkStep::NextEntry;
  env.branches->ResolveAddress(*this);
  Log(last ? QStringLiteral("重新获取数据......") : QStringLiteral("重新获取地址"), 3);
  return FAddresses.get().isEmpty() ? WalkStep::NextEntry : WalkStep::RestartAtSecond;
}

bool DownloadRun::GuardDiskSpace() {
  const qint64 free = std::max<qint64>(0, platform::FreeSpace(FTargetPath));
  if (free >= kDiskSpaceFloor) return true;
  const QString message = QStringLiteral("磁盘剩余容量不足10M,Vemlor将暂停下载,清理磁盘后重试");
  // Without a window nobody cleans the disk: the task fails rather than wait for ever.
  if (!env.settings.parkOnFullDisk) {
    Log(message, 1);
    return false;
  }
  Log(message, 3);
  for (;;) {  // parked for good: the task stays attached until the program ends
    DiskFullBalloon();
    platform::AppClock().SleepMs(kDiskBalloonPauseMs);
  }
}

}  // namespace engine
