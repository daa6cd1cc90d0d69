// One transfer attempt: a GET into the end of the temporary file, with the ranges of the families
// that fetch a file range by range, the page and pause checks, and the stall watchdog.
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

#include "engine/run/download_run.h"
#include "engine/transfer/container_magic.h"
#include "engine/transfer/file_error.h"
#include "engine/transfer/file_names.h"
#include "engine/transfer/interval_ticker.h"
#include "engine/transfer/temp_file_lock.h"
#include "platform/base64_line.h"
#include "platform/clock.h"
#include "platform/locale_codepage.h"
#include "platform/name_fit.h"
#include "service/address_escaping.h"
#include "service/proxy_settings.h"
#include "tasks/status_texts.h"

namespace engine {
namespace {

constexpr qint64 kFlushThreshold = 100000;
// Under a speed limit chunks stay small, so every worker's share flows evenly.
constexpr qint64 kChunksPerLimitSecond = 20;
constexpr qint64 kSmallestLimitedChunk = 4096;
constexpr qint64 kLargestLimitedChunk = 512 * 1024;
constexpr qint64 kStallTickMs = 1000;
constexpr int kStallLimitTicks = 60;
constexpr qint64 kRangedChunkFloor = 10000;
constexpr qint64 kXunleiPortion = 500000;
constexpr qint64 kSohuPortion = 1048576;
constexpr qint64 kAikechenPieceFloor = 3000000;
constexpr int kFlvHeaderLength = 13;
constexpr qint64 kCloseEnough = 10;
constexpr int kCountedPageReplies = 3;
constexpr char kTransferAgent[] =
    "Mozilla/5.0 (Windows NT 6.3; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/32.0.1700.102 Safari/537.36";

bool IsPageExtension(const QByteArray& ext) {
  static const QByteArrayList kPages = {".html", ".htm", ".HTML", ".HTM", ".asp",
                                        ".ASP",  ".php", ".PHP",  ".jsp", ".JSP"};
  return kPages.contains(ext);
}

bool LooksLikeMedia(const QByteArray& headerText) {
  return headerText.contains("video/") || headerText.contains("octet-stream") ||
         headerText.contains("flv");
}

bool IsCloseEnough(qint64 a, qint64 b) { return std::abs(a - b) < kCloseEnough; }

QByteArray WithEscapedSpaces(QByteArray address) { return address.replace(' ', "%20"); }

}  // namespace

qint64 DownloadRun::FamilyTotal() const {
  switch (family) {
    case SourceFamily::Bilibili:
      return FChunkedTotal;
    case SourceFamily::Xunlei:
      return FContentRangeTotal;
    case SourceFamily::Sohu:
      return FSegmentedTotal;
    default:
      return -1;
  }
}

bool DownloadRun::FamilyRangesOn() const {
  if (FamilyTotal() <= 0) return false;  // unknown: an ordinary resume
  // Ranges of a file that every attempt empties would never reach its end.
  if (EffectiveNoResume() == "1") return false;
  return family != SourceFamily::Bilibili || task.ChunkSize > kRangedChunkFloor;
}

std::optional<qint64> DownloadRun::ApplyFamilyRange(platform::HttpRequest& request,
                                                    const QByteArray& address,
                                                    const QString& tempPath) {
  if (family == SourceFamily::Bilibili) FChunkedTotal = FExpectedSize;
  if (family == SourceFamily::Aikechen) {
    request.range.reset();
    FAltUrl = address + "&start=" + QByteArray::number(FInFile);
    FPieceStart = FInFile;
    FHeaderSkipped = 0;
    FPieceLimit = kAikechenPieceFloor + QRandomGenerator::global()->bounded(kAikechenPieceFloor);
    return std::nullopt;
  }
  const qint64 total = FamilyTotal();
  if (total <= 0) return std::nullopt;
  if (FInFile >= total) return CompleteAsItStands(tempPath);
  if (!FamilyRangesOn()) return std::nullopt;
  const qint64 chunk = task.ChunkSize;
  const qint64 portion = chunk > kRangedChunkFloor        ? chunk
                         : family == SourceFamily::Xunlei ? kXunleiPortion
                                                          : kSohuPortion;
  // The portion comes from the answer: compared, never added, so no size can overflow.
  const qint64 end = portion < total - 1 - FInFile ? FInFile + portion : total - 1;
  request.range = platform::HttpRange{FInFile, end};
  FTotal = total;
  return std::nullopt;
}

bool DownloadRun::Flush() {
  if (bufferBytes_.isEmpty() || !FTempStream) return true;
  FTempStream->seek(FTempStream->size());
  const qint64 size = bufferBytes_.size();
  const qint64 written = FTempStream->write(bufferBytes_);
  const int error = errno;
  bufferBytes_.resize(0);
  FBuffer->seek(0);
  if (written == size) return true;
  writeFailed_ = true;
  fileError_ = FileErrorReason(error);
  return false;
}

void DownloadRun::CloseAttempt() {
  FBuffer.reset();
  bufferBytes_.clear();
  FTempStream.reset();
}

qint64 DownloadRun::Transfer(const QByteArray& address, const QString& targetPath) {
  const QString tempPath = TempPathFor(targetPath);
  writeFailed_ = false;
  if (task.PauseRequest != tasks::kFlagClear) {
    FStop = true;
    return result::kPausedBeforeRequest;
  }
  if (QFileInfo::exists(targetPath)) {
    RemoveUnlessLocked(tempPath);
    task.Status.set(tasks::status::kCompleted);
    return result::kComplete;
  }
  const bool existed = QFileInfo::exists(tempPath);
  // Held while this attempt prepares and writes the file (made here when missing), so no second
  // writer, another program on the same album among them, touches it meanwhile.
  TempFileLock lock;
  if (int error = 0; !lock.Acquire(tempPath, &error)) {
    fileError_ = FileErrorReason(error);
    return result::kCannotCreate;
  }
  PrepareTempFile(address, tempPath, existed);

  FTempStream = std::make_unique<QFile>(tempPath);
  if (!FTempStream->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
    fileError_ = FTempStream->errorString();
    CloseAttempt();
    return result::kCannotCreate;
  }
  IntervalTicker stallTimer(kStallTickMs);
  bool stallTimerOn = true;
  FStallSeconds = 0;
  FLastSeen = -10;
  FAwaitingBody = true;
  FInFile = FTempStream->size();
  FTotal = -1;
  FReceived = FInFile + 1;
  FNotMedia = false;
  FRequestUrl = address;
  if (task.PauseRequest != tasks::kFlagClear) FStop = true;

  FBuffer = std::make_unique<QBuffer>(&bufferBytes_);
  FBuffer->open(QIODevice::WriteOnly);
  platform::HttpClient http;
  platform::HttpRequest request;
  const bool kept = EffectiveNoResume() != "1" && FInFile > 0;
  if (kept && FResumable) request.range = platform::HttpRange{FInFile, -1};
  const bool keptWithoutRange = kept && !FResumable;
  bool errorBody = false;
  if (const std::optional<qint64> complete = ApplyFamilyRange(request, address, tempPath))
    return *complete;
  const qint64 askedFrom = request.range ? request.range->from : 0;

  request.accept = "*/*";
  if (const qint64 limit = env.controls.SpeedLimit; limit > 0)
    request.receiveBufferBytes = std::clamp<qint64>(limit / kChunksPerLimitSecond,
                                                    kSmallestLimitedChunk, kLargestLimitedChunk);
  request.userAgent = FUserAgent.trimmed().isEmpty() ? QByteArray(kTransferAgent) : FUserAgent;
  request.referer = FReferer.trimmed();
  AttachCookies(request);
  request.proxy = service::ProxyForRequest(service::CurrentProxySettings(),
                                           service::ProxyConnectionValue::Include);
  const std::optional<QByteArray> normalised =
      service::NormaliseAddress(WithEscapedSpaces(address));
  if (!normalised) {
    CloseAttempt();
    return FInFile;
  }
  const QByteArray altUrl = WithEscapedSpaces(FAltUrl);
  request.url = altUrl.trimmed().isEmpty() ? *normalised : altUrl;
  Log(platform::FromAnsi(request.url), 3);
  task.LastUrl.set(platform::FromAnsi(request.url));

  platform::HttpEvents events;
  events.headersEnd = [&](const platform::ResponseHead& head) {
    lastHeaderText_ = head.Text();
    lengthAnnounced_ = head.contentLength() >= 0;
    // Only chunks mark the end of a body; without them a cut connection looks like an end.
    chunkedBody_ = head.Value("Transfer-Encoding").toLower().contains("chunked");
    FTotal = head.contentLength() + FReceived;
    task.Done = FReceived;
    task.LastDone = FReceived;
    task.TotalSize = FTotal;
    PublishProgress();
  };
  events.bodyBegins = [&](int status) {
    FAwaitingBody = false;
    if (task.PauseRequest != tasks::kFlagClear) FStop = true;
    FStatusCode = status;
    if (!FStop && !FNotMedia) RecordStatusCode();
    if (IsPageExtension(AddressExtension(FRequestUrl))) {
      FNotMedia = true;
      http.Abort();
    } else if (status == 200 && askedFrom > 0) {
      RestartIgnoredRange(http);
    } else if (status >= 400) {
      errorBody = FInFile > 0;  // an error page must not join the bytes already there
    } else if (keptWithoutRange) {
      DiscardKeptBytes();
    }
  };
  events.dataReceived = [&](QByteArrayView chunk) {
    if (errorBody) {
      bufferBytes_.resize(0);
      FBuffer->seek(0);
      return;
    }
    if (task.PauseRequest != tasks::kFlagClear) {
      FStop = true;
      task.Stopping = tasks::kFlagSet;
      stallTimerOn = false;
      Flush();
      http.Abort();
      return;
    }
    bool written = true;
    if (family == SourceFamily::Aikechen && FHeaderSkipped == 0 && FPieceStart > 0) {
      FHeaderSkipped = 100;  // a continued portion starts with its own FLV file header
      bufferBytes_.remove(0, kFlvHeaderLength);
      written = Flush();
    } else if (bufferBytes_.size() > kFlushThreshold) {
      written = Flush();
    }
    if (!written) {
      http.Abort();
      return;
    }
    // Time spent waiting for the speed limit is no silence of the server.
    if (env.controls.speedLimiter.Draw(chunk.size(), [this] { return Stopped(); }))
      stallTimer.Restart();
    FStallSeconds = 0;
    FReceived += chunk.size();
    FInFile += chunk.size();
    if (FamilyRangesOn()) FTotal = FamilyTotal();
    if (family == SourceFamily::Aikechen && FReceived - FPieceStart > kAikechenPieceFloor &&
        FReceived - FPieceStart > FPieceLimit) {
      task.TotalSize = FTotal;
      task.Done = FReceived;
      Flush();
      http.Abort();
    }
    task.TotalSize = FTotal;
    task.Done = FReceived;
  };
  events.locationChange = [&](const QByteArray&) { KeepTempAcrossRedirect(http); };
  events.tick = [&] {
    for (qint64 due = stallTimer.DueTicks(); due > 0 && stallTimerOn; --due) {
      if (Stopped()) {
        FStop = true;
        http.Abort();
        return;
      }
      if (FReceived == FLastSeen) {
        ++FStallSeconds;
      } else {
        FStallSeconds = 0;
        FLastSeen = FReceived;
      }
      if (FStallSeconds > kStallLimitTicks) {
        FStallSeconds = 0;
        FStatusCode = 405;
        if (!FStop && !FNotMedia && !FAwaitingBody) {
          RecordStatusCode();
          stallTimerOn = false;
        }
        http.Abort();
        return;
      }
    }
  };

  const platform::HttpResult answer = http.Perform(request, FBuffer.get(), events);
  // A request that got no answer (status 0) leaves the last answer's code: once a server has
  // answered, the walk treats later failures as that server's.
  if (answer.status != 0) FStatusCode = answer.status;
  return DecideAfterRequest(answer, tempPath);
}

void DownloadRun::RestartIgnoredRange(platform::HttpClient& http) {
  // The whole file came instead of its rest: appending it would double the head. Media starts
  // the file again; anything else leaves the bytes already there alone.
  if (!LooksLikeMedia(lastHeaderText_)) {
    FNotMedia = true;
    http.Abort();
    return;
  }
  DiscardKeptBytes();
}

void DownloadRun::DiscardKeptBytes() {
  FTempStream->resize(0);
  FTotal -= FInFile;
  FInFile = 0;
  FReceived = 1;
  task.Done = FReceived;
  task.TotalSize = FTotal;
}

void DownloadRun::KeepTempAcrossRedirect(platform::HttpClient& http) {
  const QString path = FTempStream->fileName();
  FTempStream->close();
  QFile file(path);
  const bool keep =
      file.open(QIODevice::ReadOnly) && IsResumableHead(file.read(kHeadLength), file.size());
  file.close();
  if (!keep) {
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.close();
    // A range was asked from the old end; its bytes would land at the start of the empty file.
    if (FInFile > 0) http.Abort();
  }
  FTempStream->open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

qint64 DownloadRun::DecideAfterRequest(const platform::HttpResult& answer,
                                       const QString& tempPath) {
  const int status = answer.status;
  if (writeFailed_) return EndAfterWriteFailure(tempPath);
  const bool failed = answer.end != platform::HttpEnd::Normal || status >= 400;
  const bool aikechen = family == SourceFamily::Aikechen;
  auto recordUnlessStoppedOrPage = [&] {
    if (!Stopped() && !FNotMedia) RecordStatusCode();
  };
  auto aikechenEnd = [&] {
    if (!Flush()) return EndAfterWriteFailure(tempPath);
    if (status == 403 || status == 404) {
      CloseAttempt();
      return result::kResolveAgain;
    }
    if (IsCloseEnough(FTotal, FReceived)) return CompleteAsItStands(tempPath);
    CloseAttempt();
    return result::kResolveAgain;
  };

  if (failed) {
    if (aikechen && status != 200) return aikechenEnd();
    if (status != 0) FStatusCode = status;
    recordUnlessStoppedOrPage();
    if (status == 416) return CompleteAsItStands(tempPath);
    CloseAttempt();  // what is still in the buffer is fetched again by a later attempt
    return FInFile;
  }
  if (status == 206 && FamilyRangesOn()) {
    if (!Flush()) return EndAfterWriteFailure(tempPath);
    if (family == SourceFamily::Sohu) {  // its end is found at the start of the next attempt
      CloseAttempt();
      return result::kResolveAgain;
    }
    if (IsCloseEnough(FamilyTotal(), FReceived)) {
      CloseAttempt();
      return FinishFile(tempPath);
    }
    CloseAttempt();
    return result::kResolveAgain;
  }
  if (aikechen && status != 200) return aikechenEnd();
  if (FPageReplies < kCountedPageReplies && !LooksLikeMedia(answer.headerText)) {
    FNotMedia = true;
    ++FPageReplies;
  }
  if (FNotMedia || FAwaitingBody) {
    CloseAttempt();
    return FInFile;
  }
  if (status == 200 || status == 206) {
    recordUnlessStoppedOrPage();
    if (!Flush()) return EndAfterWriteFailure(tempPath);
    // Without an announced length, a chunked body that came to its last chunk is the whole file.
    if (!lengthAnnounced_ && chunkedBody_ && answer.end == platform::HttpEnd::Normal)
      FTotal = FReceived;
    if (IsCloseEnough(FTotal, FReceived)) {
      CloseAttempt();
      return FinishFile(tempPath);
    }
    PublishProgress();
    CloseAttempt();
    return result::kEndedShort;
  }
  recordUnlessStoppedOrPage();
  CloseAttempt();
  return FInFile;
}

qint64 DownloadRun::EndAfterWriteFailure(const QString& tempPath) {
  // What the file took stays and counts; the rest is fetched again by a later attempt.
  CloseAttempt();
  FInFile = QFileInfo(tempPath).size();
  FReceived = FInFile + 1;
  task.Done = FReceived;
  return result::kCannotWrite;
}

qint64 DownloadRun::CompleteAsItStands(const QString& tempPath) {
  CloseAttempt();
  if (!MoveFinishedFile(tempPath, tempPath.chopped(3))) return result::kCannotWrite;
  FTotal = FReceived;
  PublishProgress();
  RecordStatusCode();
  return result::kComplete;
}

bool DownloadRun::MoveFinishedFile(const QString& from, const QString& to) {
  QFile file(from);
  if (file.rename(to)) return true;
  fileError_ = file.errorString();
  return false;
}

qint64 DownloadRun::FinishFile(const QString& tempPath) {
  QString target = tempPath.chopped(3);
  if (family == SourceFamily::Qiyi && env.settings.localeId != platform::kLocaleSimplifiedChinese) {
    // The timestamp repair takes plain ASCII paths only.
    QByteArray name = platform::Base64OneLine(platform::ToAnsi(target));
    for (char unsafe : {'/', '#', '\r', '\n'}) name.replace(unsafe, '_');
    // A long path makes a long name: its end, where the files differ, is what stays.
    const QString asciiName = platform::FitName(QString::fromLatin1(name) + ".flv",
                                                platform::kMaxNameBytes, name.size() + 4);
    const QString asciiPath = QFileInfo(target).absolutePath() + QLatin1Char('/') + asciiName;
    if (MoveFinishedFile(tempPath, asciiPath)) {
      env.branches->RebaseFlvTimestamps(*this, asciiPath);
      Log(QStringLiteral("fixed"), 3);
      if (!MoveFinishedFile(asciiPath, target)) {
        // Back where the next attempt looks for it; if even that fails, the log says where it is.
        if (!QFile::rename(asciiPath, tempPath)) Log(QStringLiteral("文件保存在: ") + asciiPath, 1);
        return result::kCannotWrite;
      }
    } else if (!MoveFinishedFile(tempPath, target)) {
      return result::kCannotWrite;
    }
  } else if (!MoveFinishedFile(tempPath, target)) {
    return result::kCannotWrite;
  }
  for (const auto& [list, shown] :
       {std::pair{env.settings.site.F, ".flv"}, std::pair{env.settings.site.P, ".mp4"}}) {
    const QString ext = QStringLiteral(".") + QFileInfo(target).suffix();
    if (!service::ExtensionListed(list, ext)) continue;
    const QString renamed = WithExtension(target, shown);
    if (renamed != target && !QFile::rename(target, renamed)) continue;
    target = renamed;
    FExt = shown;
    FTargetPath = target;
    task.Ext.set(FExt);
  }
  FTotal = FReceived;
  PublishProgress();
  RecordStatusCode();
  return result::kComplete;
}

}  // namespace engine
