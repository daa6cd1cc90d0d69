#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <optional>

#include "engine/pages/page_fetch.h"
#include "engine/run/engine_settings.h"
#include "engine/run/later_branches.h"
#include "engine/run/source_family.h"
#include "engine/run/worker_host.h"
#include "platform/http/cookie_jar.h"
#include "platform/http/http_client.h"
#include "tasks/rmusic.h"

namespace engine {

// What a worker is given besides the task's own values.
struct WorkerEnvironment {
  EngineSettings settings;
  SharedControls& controls;
  WorkerHost& host;
  std::shared_ptr<LaterBranches> branches;
};

// Result codes of one attempt; any other value is the count of bytes in the temporary file after
// a failed attempt (64 bits: files pass 2 GiB).
namespace result {
inline constexpr qint64 kComplete = -100;
inline constexpr qint64 kPausedBeforeRequest = -101;
inline constexpr qint64 kEndedShort = -99;
inline constexpr qint64 kResolveAgain = -999;
inline constexpr qint64 kCannotCreate = -911;
inline constexpr qint64 kCannotWrite = -912;  // a write into the temporary file failed
inline constexpr qint64 kRunEnds = -913;      // nothing more can be tried (a tool is missing)
inline constexpr qint64 kNoRequest = 1308;
}  // namespace result

// One worker's run over one task, from its addresses to a finished, checked file. Everything here
// belongs to the worker's thread; the task record is the only state shared with the UI thread.
class DownloadRun {
 public:
  DownloadRun(tasks::Rmusic& task, const QByteArray& noResume, const QByteArray& referer,
              const QByteArray& currentUrl, const QString& fileBase,
              tasks::Locked<tasks::AddressLines>& altAddresses,
              tasks::Locked<tasks::AddressLines>& addresses, WorkerEnvironment environment);

  void Execute();

  // A log line that begins with the task label; level 1 marks the task failed.
  void Log(const QString& text, int level);
  bool Stopped() const;
  bool IsOnServiceHost(const QByteArray& address) const;

  // Calls run on the UI thread, the worker waiting.
  void AppendLogLine(const QString& line, int level);
  void RecordStatusCode();
  void PublishProgress();
  void MarkComplete();
  // Closes the temporary file's stream and ends the attempt's request.
  void CloseAttempt();
  void DiskFullBalloon();

  qint64 Transfer(const QByteArray& address, const QString& targetPath);
  qint64 ValidateFile(qint64 result);

  tasks::Rmusic& task;
  const WorkerEnvironment env;
  const SourceFamily family;

  tasks::Locked<tasks::AddressLines>& FAltAddresses;
  tasks::Locked<tasks::AddressLines>& FAddresses;
  QString FLabel;
  QByteArray FAddress;
  QByteArray FAltUrl;
  QByteArray FRequestUrl;
  QByteArray FResolvedUrl;
  QByteArray FRenewUrl;
  QByteArray FNoResume;
  QByteArray FReferer;
  QByteArray FUserAgent;
  QString FBaseName;
  QByteArray FExt;
  QString FTargetPath;
  int FStallSeconds = 0;
  qint64 FLastSeen = -10;
  qint64 FTotal = 0;
  qint64 FReceived = 0;
  qint64 FInFile = 0;
  qint64 FExpectedSize = 0;
  qint64 FProbeLength = 0;
  qint64 FContentRangeTotal = 0;
  qint64 FChunkedTotal = 0;
  qint64 FSegmentedTotal = 0;
  qint64 FBestBytes = 0;
  QByteArray FBestAddress;
  int FStatusCode = 0;
  qint64 FPageReplies = 0;
  bool FResumable = false;
  bool FNotMedia = false;
  bool FAwaitingBody = false;
  bool FStop = false;
  qint32 FSegmentNo = tasks::kNoSegmentNo;
  QByteArray FHlsKey;
  QByteArray FSwfUrl;    // RTMP parameters a resolver found
  QByteArray FPlayPath;
  QByteArray FPlaylist;  // a playlist text that a resolver fetched already
  // What sites set, for the page fetches and, once a resolver asked for it, every request.
  mutable platform::CookieJar FCookieJar;
  bool FUseCookieStore = false;
  QByteArray FCookie = task.Cookie.get();  // the task's, or what a resolver found
  WorkerCookies Cookies() const { return {FCookie, &FCookieJar}; }
  // The cookies of a transfer or a probe.
  void AttachCookies(platform::HttpRequest& request) const;
  qint64 FPieceStart = 0;
  qint64 FPieceLimit = 0;
  int FHeaderSkipped = 0;
  bool FRtmpDownload = false;  // the last successful attempt was an RTMP download

 private:
  enum class EntryOutcome { Succeeded, Left, EndRun };
  enum class WalkStep { NextEntry, RestartAtSecond, EndRun };
  enum class AfterFailure { Retry, LeaveEntry, EndRun };

  void Run();
  void Walk();
  void PrepareEntry(qsizetype index);
  EntryOutcome TryEntry();
  qint64 Attempt();
  // Logs a failed attempt's result and tells what follows it.
  AfterFailure HandleFailedAttempt(qint64 outcome);
  // A file that cannot be created or written: a few quick tries, then waits, then the task fails.
  AfterFailure HandleFileFailure(qint64 outcome);
  WalkStep LeaveEntry(qsizetype index, qsizetype count);
  // False when the task ends for lack of disk space.
  bool GuardDiskSpace();
  bool AcceptsFinishedFile();
  // A live stream's bytes are in the temporary file or, after a clean end, the target.
  bool HoldsRecording() const;

  // Transfer pieces.
  QByteArray EffectiveNoResume() const;
  // Resumes the locked temporary file or empties it; `existed` tells whether it was there before.
  void PrepareTempFile(const QByteArray& address, const QString& tempPath, bool existed);
  void DecideResumable(const QByteArray& address);
  qint64 DecideAfterRequest(const platform::HttpResult& answer, const QString& tempPath);
  qint64 CompleteAsItStands(const QString& tempPath);
  qint64 EndAfterWriteFailure(const QString& tempPath);
  // Renames a finished file; false, with the reason kept, when it cannot.
  bool MoveFinishedFile(const QString& from, const QString& to);
  qint64 FinishFile(const QString& tempPath);
  // The family's file total; -1 for sources that fetch in one piece.
  qint64 FamilyTotal() const;
  bool FamilyRangesOn() const;
  // Sets the family's range; a value when the file is already complete.
  std::optional<qint64> ApplyFamilyRange(platform::HttpRequest& request,
                                         const QByteArray& address, const QString& tempPath);
  void RestartIgnoredRange(platform::HttpClient& http);
  // Empties the temporary file before the file's start is written to it.
  void DiscardKeptBytes();
  void KeepTempAcrossRedirect(platform::HttpClient& http);
  // Writes what the buffer holds to the temporary file; false (and the reason kept) when the file
  // took less.
  bool Flush();

  int renewalBudget_ = 0;
  int attemptCounter_ = 0;
  int fileFailures_ = 0;
  int fruitlessResolves_ = 0;  // resolver rounds of this run that brought no new byte
  qint64 resolvedBytes_ = 0;
  QString fileError_;  // why the temporary file could not be created or written
  bool writeFailed_ = false;
  bool lengthAnnounced_ = false;
  bool chunkedBody_ = false;
  bool succeeded_ = false;
  std::unique_ptr<QFile> FTempStream;
  std::unique_ptr<QBuffer> FBuffer;
  QByteArray bufferBytes_;
  QByteArray lastHeaderText_;
};

}  // namespace engine
