#include <QCoreApplication>

#include "components/checked_fetch.h"
#include "components/tupdate.h"
#include "platform/command_line.h"
#include "platform/dialog_service.h"
#include "platform/locale_codepage.h"
#include "platform/process_runner.h"
#include "service/album_fetch.h"
#include "service/album_identity.h"
#include "service/answer_parser.h"
#include "service/fetch.h"
#include "shell/startup.h"

namespace app {
namespace {

std::optional<QString> IdentifyAndFetchAlbum(Session& session, StartupView& splash) {
  const auto identity =
      service::IdentifyAlbum(session.programPath, session.arguments, session.deploy.contact);
  if (!identity) return std::nullopt;
  // A second start of an open album brings the first to the front instead.
  if (!session.albumInstance.Claim(AlbumInstanceName(identity->AlbumId), "front")) {
    if (session.headless) platform::Inform(QStringLiteral("该专辑已经在另一个下载器中打开: ") + identity->AlbumId);
    return std::nullopt;
  }
  session.album.AlbumId = identity->AlbumId;
  session.album.AlbumFormat = identity->AlbumFormat;
  if (identity->downloadFolder) session.window.TntEdit1 = *identity->downloadFolder;
  const service::AlbumRequest request{session.deploy.service, session.deploy.salt,
                                      session.album.AlbumId, session.album.AlbumFormat,
                                      session.deploy.contact};
  return service::FetchAlbum(
      request, {[&splash](const QString& text) { splash.SetStatusLine(text); },
                [&splash](const QString& text) { splash.SetDetailLine(text); }});
}

QString FetchSegmentDocument(const QString& address, const QString& referer) {
  QString text;
  return service::FetchText(address, &text, {}, platform::ToAnsi(referer)) ? text : QString();
}

}  // namespace

StartupServices ProgramStartupServices() {
  StartupServices services;
  services.fetchAlbum = IdentifyAndFetchAlbum;
  services.parseAnswer = [](const QString& answer, Session& session) {
    service::ParseAnswer(answer, session.table, session.album, FetchSegmentDocument);
  };
  services.fetchSiteSettings = [](const QString& sourceName, Session& session) {
    session.site = service::FetchSiteSettings(session.deploy.service, sourceName);
  };
  services.fetchCheckedProgram = components::FetchCheckedProgram;
  services.startUpdateCheck = [](Session& session) {
    const auto askOnWindowThread = [](const QString& text) {
      bool yes = false;
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [&] { yes = platform::AskYesNo(text, "更新", platform::DialogAnswer::Yes); },
          Qt::BlockingQueuedConnection);
      return yes;
    };
    // The desktop would show a program file, not run it: the upgrade program is started itself.
    const auto startProgram = [](const QString& path) {
      if (const std::optional<QString> line = platform::CommandLine(path).Line())
        platform::ChildProcess().Start(*line, {}, platform::ChildProcess::Output::Inherited,
                                       platform::ChildProcess::Lifetime::LivesOn);
    };
    (new components::Tupdate({session.installFolder, session.deploy.update}, askOnWindowThread,
                            startProgram))
        ->start();
  };
  return services;
}

}  // namespace app
