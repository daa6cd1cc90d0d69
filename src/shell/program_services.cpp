/*
 * Builds the startup services the program runs with. It identifies the album from the program path
 * and arguments, then either opens a local album from an answer file or a list of addresses, or
 * fetches a service album while the splash shows progress. It also wires up answer parsing, site
 * settings, the checked program fetch and the update check. Each album route claims an instance
 * name before the session takes the album, and every refusal gives an empty optional.
 */
#include <QCoreApplication>
#include <QFileInfo>

#include "components/checked_fetch.h"
#include "components/tupdate.h"
#include "platform/command_line.h"
#include "platform/dialog_service.h"
#include "platform/locale_codepage.h"
#include "platform/process_runner.h"
#include "service/address_album.h"
#include "service/album_arguments.h"
#include "service/album_fetch.h"
#include "service/album_identity.h"
#include "service/answer_parser.h"
#include "service/fetch.h"
#include "shell/program_copy.h"
#include "shell/startup.h"

namespace app {
namespace {

using Kind = service::AlbumArguments::Kind;

std::nullopt_t Refuse(Session& session, const QString& why) {
  RefuseAlbum(session, why);
  return std::nullopt;
}

// A second start of an open album brings the first to the front instead.
bool ClaimAlbum(Session& session, const QString& instance, const QString& shown) {
  // When the name is taken, a headless run also tells the user, naming the album as `shown`.
  if (session.albumInstance.Claim(AlbumInstanceName(instance), "front")) return true;
  if (session.headless) platform::Inform(QStringLiteral("该专辑已经在另一个下载器中打开: ") + shown);
  return false;
}

// Whether the folder an album of `name` gets is another album's: it is there without this answer.
bool HeldByAnother(const Session& session, const QString& name, const QByteArray& kept) {
  const QString folder = AlbumFolderNamed(session, name);
  // A folder that does not exist yet is free; one that exists is free only when its kept answer
  // matches byte for byte.
  return QFileInfo::exists(folder) && !KeepsAnswer(folder, kept);
}

service::LocalAlbumRead ReadLocalAlbum(const Session& session, const service::AlbumArguments& arguments) {
  const QString path = QFileInfo(arguments.file).absoluteFilePath();
  switch (arguments.kind) {
    case Kind::Addresses:
      // AlbumOfAddresses gets HeldByAnother as its test of whether a name's folder belongs to
      // another album.
      return service::AlbumOfAddresses(arguments.addresses, [&session](const QString& name, const QByteArray& kept) {
        return HeldByAnother(session, name, kept);
      });
    case Kind::KeptAnswer:
      // Both answer-file kinds are read the same way; only the label naming the source in messages
      // differs.
      return service::ReadAnswerFile(path, QStringLiteral("专辑目录中保存的专辑文件: ") + path);
    default: return service::ReadAnswerFile(path, QStringLiteral("本地文件: ") + path);
  }
}

std::optional<QString> OpenLocalAlbum(Session& session, const service::AlbumArguments& arguments) {
  const service::LocalAlbumRead read = ReadLocalAlbum(session, arguments);
  if (const auto* why = std::get_if<QString>(&read)) return Refuse(session, *why);
  const auto& album = std::get<service::LocalAlbum>(read);
  // The download folder is set before the claim, so a refused claim can still have changed it.
  if (arguments.kind == Kind::KeptAnswer)
    if (const auto folder = service::DownloadFolderOfCopy(session.programPath))
      session.window.TntEdit1 = *folder;
  // Local albums share one number: their folders tell them apart.
  const QString instance = QString(service::kLocalAlbumId) + "-" + AlbumFolderNamed(session, album.name);
  // The session takes the album only after the claim succeeds.
  if (!ClaimAlbum(session, instance, album.name)) return std::nullopt;
  session.album.AlbumId = service::kLocalAlbumId;
  session.localAlbum = album;
  return album.answer;
}

std::optional<QString> IdentifyAndFetchAlbum(Session& session, StartupView& splash) {
  const auto arguments = service::ReadAlbumArguments(session.programPath, session.arguments);
  if (const auto* why = std::get_if<QString>(&arguments)) return Refuse(session, *why);
  // Every kind other than Service is a local album and never reaches the service.
  if (const auto& named = std::get<service::AlbumArguments>(arguments); named.kind != Kind::Service)
    return OpenLocalAlbum(session, named);
  const auto identity =
      service::IdentifyAlbum(session.programPath, session.arguments, session.deploy.contact);
  if (!identity) {  // the user has been told
    session.endStatus = 2;
    return std::nullopt;
  }
  if (!ClaimAlbum(session, identity->AlbumId, identity->AlbumId)) return std::nullopt;
  session.album.AlbumId = identity->AlbumId;
  session.album.AlbumFormat = identity->AlbumFormat;
  if (identity->downloadFolder) session.window.TntEdit1 = *identity->downloadFolder;
  const service::AlbumRequest request{session.deploy.service, session.deploy.salt,
                                      session.album.AlbumId, session.album.AlbumFormat,
                                      session.deploy.contact};
  // While the fetch runs, the splash's status and detail lines show its texts; the fetched answer,
  // or nothing, is returned.
  return service::FetchAlbum(
      request, {[&splash](const QString& text) { splash.SetStatusLine(text); },
                [&splash](const QString& text) { splash.SetDetailLine(text); }});
}

QString FetchSegmentDocument(const QString& address, const QString& referer) {
  QString text;
  // A failed fetch yields an empty string rather than partial text, and the referer is sent
  // converted to the ANSI codepage.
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
    // The update check calls this from another thread: BlockingQueuedConnection runs the dialog on
    // the application object's thread and waits, so `yes` is written before it is returned.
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
      // A path that cannot form a command line starts nothing, and the started upgrade program
      // outlives this one.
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
