#include "shell/reparse.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

#include "engine/pages/text_extract.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/dialog_service.h"
#include "platform/locale_codepage.h"
#include "platform/process_end.h"
#include "platform/process_runner.h"
#include "service/album_fetch.h"
#include "service/fetch.h"
#include "shell/program_copy.h"
#include "shell/settings_store.h"
#include "shell/timer_work.h"
#include "tasks/status_texts.h"

namespace app {
namespace {

constexpr int kCopiesPerAddress = 5;
constexpr int kFailuresBeforeBalloon = 5;
constexpr int kCountdownArmed = 60;
constexpr int kCountdownDisarmed = 100000;
constexpr qint64 kPauseWaitMs = 2000;

bool IsCustomAlbum(const Session& session) { return session.album.AlbumType == "2"; }

// Pours fresh addresses into the tasks of one page, five copies each, in table order. Tasks past
// the fresh addresses keep the ones they had: an empty list could only fail.
void RenewPageTasks(Session& session, const QString& page, const QByteArray& quality,
                    const QList<QByteArray>& fresh) {
  qsizetype j = 0;
  for (qint32 id = 0; id < session.table.Count(); ++id) {
    tasks::Rmusic& task = session.table[id];
    if (task.PageUrl.get() != page || task.Quality.get() != quality) continue;
    if (j < fresh.size()) task.Addresses.set(tasks::AddressLines(kCopiesPerAddress, fresh[j]));
    ++j;
  }
}

// The rows whose status reads `status`.
QList<int> RowsWithStatus(const Session& session, const QString& status) {
  QList<int> rows;
  for (int row = 0; row < session.list.RowCount(); ++row)
    if (session.list.Row(row).cells[tasks::TaskRow::StatusCell] == status) rows << row;
  return rows;
}

struct PageRenewal {
  QString page;
  QByteArray quality;
  QList<QByteArray> fresh;
};

// False when "取消" ended the walk: then no task got new addresses and the rows that were
// downloading before the pause start again.
bool ReparseCustomAlbum(Session& session, const QList<int>& selectedRows,
                        const ReparseServices& services) {
  const int rows = session.list.RowCount();
  const QList<int> downloading = RowsWithStatus(session, tasks::status::kDownloading);
  const auto cancelled = [&services] { return services.cancelRequested && services.cancelRequested(); };
  if (services.showProgress) services.showProgress(rows - 1, QStringLiteral("正在暂停所有任务......"));
  if (services.pauseAll) services.pauseAll();
  platform::WaitWithEvents(kPauseWaitMs);
  QStringList handled;
  QList<PageRenewal> renewals;
  const service::AlbumRequest request{session.deploy.service, session.deploy.salt,
                                      session.album.AlbumId, {}, session.deploy.contact};
  for (int row = 0; row < rows && !cancelled(); ++row) {
    const qint32 id = session.list.TaskIdOfRow(row);
    if (selectedRows.contains(row) && session.table.Contains(id)) {
      const tasks::Rmusic& task = session.table[id];
      const QString page = task.PageUrl.get();
      const QByteArray quality = task.Quality.get();
      const bool sohu = task.SourceName.get() == "搜狐" || task.SourceKey.get() == "SOHU";
      QString answer;
      // Whole pages: ".../v/12" is not handled by ".../v/123".
      if (!sohu && !handled.contains(page) && services.fetchText &&
          services.fetchText(service::ParseRequestAddress(request, page.trimmed(),
                                                          platform::FromAnsi(quality)),
                             &answer)) {
        const QList<QByteArray> fresh = engine::ResponseRecordAddresses(platform::ToAnsi(answer));
        if (!fresh.isEmpty()) renewals.append({page, quality, fresh});
        handled << page;
      }
    }
    // The bar stops at its maximum, and so does the label that shows it.
    const int position = std::min(row + 1, rows - 1);
    if (services.moveProgress)
      services.moveProgress(position, QStringLiteral("%1/%2").arg(position).arg(rows - 1));
  }
  if (services.closeProgress) services.closeProgress();
  if (cancelled()) {
    if (!downloading.isEmpty() && services.startRows) services.startRows(downloading);
    return false;
  }
  for (const PageRenewal& renewal : renewals)
    RenewPageTasks(session, renewal.page, renewal.quality, renewal.fresh);
  return true;
}

}  // namespace

ReparseServices ProgramReparseServices(const QString& copyOptions, bool waitForCopy) {
  ReparseServices services;
  auto copy = std::make_shared<platform::ChildProcess>();
  services.startProgram = [copy, copyOptions](const QString& program, const QString& parameters,
                                              QString* why) {
    platform::CommandLine line(program);
    line.Text(" " + parameters + copyOptions);
    if (!line.Line()) {
      if (why) *why = line.Refusal();
      return false;
    }
    // The copy goes on when this program ends: that is what it is started for.
    const bool started = copy->Start(*line.Line(), {}, platform::ChildProcess::Output::Inherited,
                                     platform::ChildProcess::Lifetime::LivesOn);
    if (!started && why) *why = copy->StartError();
    return started;
  };
  services.endProcess = [copy, waitForCopy] {
    if (!waitForCopy) platform::EndProcessNow(0);
    const int status = copy->WaitForExit();
    platform::EndProcessNow(status < 0 ? 1 : status);
  };
  services.fetchText = [](const QString& address, QString* text) {
    return service::FetchText(address, text);
  };
  return services;
}

namespace {

// The rows an unattended re-parse starts again: checked, neither finished nor deleted.
QList<int> RowsToStartAgain(const Session& session) {
  QList<int> rows;
  for (int row = 0; row < session.list.RowCount(); ++row) {
    const tasks::TaskRow& r = session.list.Row(row);
    const QString status = r.cells[tasks::TaskRow::StatusCell];
    if (r.checked && status != tasks::status::kFinished && status != tasks::status::kDeleted) rows << row;
  }
  return rows;
}

void Restart(Session& session, const ReparseServices& services, const QString& options) {
  session.timers.StopAll();
  platform::ProcessPendingEvents();
  if (services.keepWindowPlacement) services.keepWindowPlacement();
  SaveSettingsBeforeRestart(session);
  SaveListStateNow(session);
  QDir().mkpath(session.album.albumFolder);
  RefreshProgramCopy(session);
  // The album number (from a link) and its quality (from the service's answer) go into the line as
  // the copy expects them, unquoted: one that would split or escape differently is refused.
  const QString quality = platform::FromAnsi(session.album.AlbumQuality);
  static const QRegularExpression kSplitting(QStringLiteral(R"([\s"\\\x{0}])"));
  QString why = QStringLiteral("专辑参数含有空白、引号或反斜杠");
  const bool plain = !session.album.AlbumId.contains(kSplitting) && !quality.contains(kSplitting);
  // The copy takes the album over: it must find it free.
  if (plain) session.albumInstance.Release();
  if (!plain || (services.startProgram &&
                 !services.startProgram(ProgramCopyPath(session),
                                        "myqorvi://dud00" + session.album.AlbumId + "/   " + quality +
                                            options,
                                        &why))) {
    // This instance stays: ending it would leave the album with no program at all.
    session.log.Add(QStringLiteral("无法启动程序副本,未重新解析: ") + why, 1);
    session.albumInstance.Claim(AlbumInstanceName(session.album.AlbumId), "front");
    session.timers.StartAll();
    return;
  }
  if (services.endProcess) services.endProcess();
}

}  // namespace

void RestartWithAlbum(Session& session, const ReparseServices& services) {
  Restart(session, services, {});
}

void ReparseCommand(Session& session, const QList<int>& selectedRows,
                    const ReparseServices& services, bool ask) {
  // Its addresses are the user's own: there is no service to ask for new ones.
  if (session.localAlbum) {
    platform::Dialogs().Ask({"本专辑来自本地文件或地址,没有解析服务可以重新获取下载地址\r", "重新解析",
                             platform::DialogIcon::Information});
    return;
  }
  if (IsCustomAlbum(session)) {
    if (!ReparseCustomAlbum(session, selectedRows, services)) return;
    if (!ask && services.startRows) {
      if (const QList<int> rows = RowsToStartAgain(session); !rows.isEmpty()) services.startRows(rows);
    }
    return;
  }
  if (ask && !platform::AskYesNo("确定要立即重新获取下载地址吗?\r", "重新解析")) return;
  Restart(session, services, ask ? QString() : QStringLiteral(" ") + kAfterReparseOption);
}

void SeriesCheck(Session& session, const ReparseServices& services) {
  if (IsCustomAlbum(session) || session.localAlbum) {
    const QString text = session.localAlbum ? "抱歉,本地文件或地址的专辑不支持剧集更新\r"
                                            : "抱歉,自定义专辑不支持剧集更新\r";
    platform::Dialogs().Ask({text, "追剧更新", platform::DialogIcon::Question});
    return;
  }
  if (!platform::AskYesNo("确定要检查剧集更新吗?\r", "追剧更新")) return;
  RestartWithAlbum(session, services);
}

bool ReparseWanted(const Session& session, const ReparseServices& services) {
  if (!session.window.TntCheckBox3 || session.localAlbum) return false;
  int failed = 0;
  for (qint32 id = 0; id < session.table.Count(); ++id)
    if (session.table[id].Status.get() == tasks::status::kFailed) ++failed;
  if (failed <= kFailuresBeforeBalloon) return false;
  QString page;
  return services.fetchText && services.fetchText(session.deploy.connectivityProbe, &page);
}

void FailureWatch(Session& session, const ReparseServices& services) {
  // A copy of an unattended re-parse that fails again must not restart itself in a loop.
  if (platform::AppClock().NowMs() < session.automaticReparseQuietUntilMs) return;
  // The probe lets the window's events run, this timer's among them: one watch at a time.
  if (session.failureWatchBusy) return;
  session.failureWatchBusy = true;
  const bool wanted = ReparseWanted(session, services);
  session.failureWatchBusy = false;
  if (!wanted) return;
  session.timers.Timer4.stop();  // once a run
  if (services.showFailureBalloon)
    services.showFailureBalloon(
        "好像有部分下载失败了",
        "可下载地址可能已经过期,请点击重新解析按钮更新下载地址\r\r如果处于无人值守状态,系统将在1分钟后自动重新解析\r\r如果您希望不自动重新解析,请关闭本气泡");
  platform::ProcessPendingEvents();
  // Without a tray there is no balloon to click away: nothing may then happen by itself.
  if (!services.balloonClickable || !services.balloonClickable()) return;
  session.failureCountdown = kCountdownArmed;
  session.timers.Timer3.start();  // a full minute from now
}

void FailureBalloonClicked(Session& session) {
  session.timers.Timer3.stop();
  session.failureCountdown = kCountdownDisarmed;
}

void FailureCountdownTick(Session& session, const ReparseServices& services) {
  if (session.failureCountdown != kCountdownArmed) return;
  session.failureCountdown = 0;
  QList<int> everyRow;
  for (int row = 0; row < session.list.RowCount(); ++row) everyRow << row;
  ReparseCommand(session, everyRow, services, false);
}

}  // namespace app
