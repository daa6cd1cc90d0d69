#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "platform/command_line.h"
#include "tasks/rmusic.h"

// RTMP streams go through the external downloader ("qorvi_downrtmp.exe" in the tool folder): it
// writes the temporary file, and its console output tells the progress and the failures.
namespace engine {

inline constexpr char kRtmpDownloader[] = "qorvi_downrtmp.exe";

// What an RTMP download reads of its worker and reports back.
struct RtmpDownloadView {
  tasks::Rmusic& task;
  QString targetPath;
  QString toolFolder;   // ends with "/"
  QString updateBase;   // the update server, which serves the downloader
  QString downloaderMd5;
  QByteArray address;
  QByteArray swfUrl;    // found by a resolver
  QByteArray playPath;  // found by a resolver
  qint64& total;        // FTotal
  qint64& received;     // FReceived
  std::function<void(const QString& text, int level)> log;  // a log line of the task's own
  std::function<void()> closeTempStream;
};

// The downloader's command line for the task and address (the four forms of the sites); refused
// when a value cannot stay one argument.
platform::CommandLine RtmpCommandLine(const tasks::Rmusic& task, const QString& downloader,
                                      const QByteArray& address, const QByteArray& swfUrl,
                                      const QByteArray& playPath, const QString& targetPath);

// A progress line's downloaded kB and percentage ("\r1234.5 kB / 12.3 sec (45.6%)"); nothing for
// a block that is not one.
struct RtmpProgress {
  double kilobytes = 0;
  double percent = 0;
};
std::optional<RtmpProgress> ParseRtmpProgress(const QByteArray& block);

// Prepares and runs one RTMP download: a transfer result code (-100 complete, -99 incomplete,
// -911 no temporary file, -913 no downloader: the run ends).
qint64 DownloadRtmp(RtmpDownloadView& view);

}  // namespace engine
