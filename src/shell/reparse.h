#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "shell/session.h"

namespace app {

// What re-parse, the series check and the failure watch reach outside the session.
struct ReparseServices {
  // Starts a program with parameters that are split like a command line, and does not wait for
  // it; false, with the reason in `why`, when it cannot start.
  std::function<bool(const QString& program, const QString& parameters, QString* why)> startProgram;
  // Brings the window's current placement into the session before the settings are written.
  std::function<void()> keepWindowPlacement;
  // Ends this instance at once.
  std::function<void()> endProcess;
  // Fetches a document; false when it failed.
  std::function<bool(const QString& address, QString* text)> fetchText;
  // The "全部暂停" command, and "开始下载(当前选择项)" for the given rows.
  std::function<void()> pauseAll;
  std::function<void(const QList<int>& rows)> startRows;
  // The progress window of a custom album's re-parse: shown with its maximum, moved, closed.
  std::function<void(int maximum, const QString& label)> showProgress;
  std::function<void(int position, const QString& label)> moveProgress;
  std::function<void()> closeProgress;
  // Whether the progress window's "取消" was pressed since it was shown.
  std::function<bool()> cancelRequested;
  // The failure watch's tray balloon, and the focus it gives the re-parse button.
  std::function<void(const QString& title, const QString& text)> showFailureBalloon;
  // Whether the user can click that balloon to stop the countdown (a tray shows it); without,
  // nothing re-parses by itself.
  std::function<bool()> balloonClickable;
};

// Carried by the copy that an unattended re-parse starts: without a window it does not re-parse
// again, with one not for this long.
inline constexpr char kAfterReparseOption[] = "--after-reparse";
inline constexpr qint64 kQuietAfterAutomaticReparseMs = 30 * 60 * 1000;
// `copyOptions` are added to the copy's parameters. With `waitForCopy` this instance ends only once
// the copy has, with its exit status, so whoever started a headless run learns how the album ended.
ReparseServices ProgramReparseServices(const QString& copyOptions = {}, bool waitForCopy = false);

// Restarts the program on the same album: the new instance asks the service again and the list
// memory brings back what was downloaded.
void RestartWithAlbum(Session& session, const ReparseServices& services);
// "重新解析": asks, then restarts an ordinary album; a custom album gets fresh addresses for its
// selected rows' pages instead. `ask` false is the unattended re-parse: no question, the copy is
// told it came of one, and a custom album's checked unfinished rows start again.
void ReparseCommand(Session& session, const QList<int>& selectedRows,
                    const ReparseServices& services, bool ask = true);
// "追剧检查": reopens an ordinary album to bring in new episodes.
void SeriesCheck(Session& session, const ReparseServices& services);

// Whether re-parse is called for: "自动重新解析" on, more than five failed tasks and a working
// connection (else the addresses are not to blame).
bool ReparseWanted(const Session& session, const ReparseServices& services);
// The failure watch (every 9 s): with "自动重新解析" on, many failed tasks and a working
// connection, a balloon offers re-parse and arms the one-minute countdown.
void FailureWatch(Session& session, const ReparseServices& services);
// A click on the balloon: no re-parse by itself.
void FailureBalloonClicked(Session& session);
// The minute after the balloon has passed unanswered: the re-parse runs by itself (all rows of a
// custom album). Called by the list-memory timer.
void FailureCountdownTick(Session& session, const ReparseServices& services);

}  // namespace app
