#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "shell/session.h"

namespace app {

// The steps of start-up that other parts of the program own.
struct StartupServices {
  // Identifies the album and fetches its answer from the parsing service: empty when it could not
  // be fetched, nothing when the program is to end (the user has been told).
  std::function<std::optional<QString>(Session&, StartupView&)> fetchAlbum;
  // Fills the task table and the album values from the answer.
  std::function<void(const QString& answer, Session&)> parseAnswer;
  // Reads the site settings for the first task's source.
  std::function<void(const QString& sourceName, Session&)> fetchSiteSettings;
  // The "全部开始" command.
  std::function<void(Session&)> startAll;
  // Fetches a program to a path, kept only with the expected digest (used for missing tools).
  std::function<void(const QString& address, const QString& path, const QString& expectedMd5)>
      fetchCheckedProgram;
  // Starts the background update check.
  std::function<void(Session&)> startUpdateCheck;
};

// The services as the program wires them.
StartupServices ProgramStartupServices();

enum class StartupOutcome { Running, ProxySetup, Ended };

// Program entry before the main window: false when the data folder cannot be found (the user
// has been told). Creates the tool folder.
bool PrepareToolFolder(Session& session);

// The main window's creation sequence.
StartupOutcome RunMainWindowCreation(Session& session, StartupView& splash,
                                     const StartupServices& services);

// Ends start-up over an album that cannot be opened: the user is told why; the exit status is 2.
void RefuseAlbum(Session& session, const QString& why);

// The album folder (in its 936 form) that start-up gives an album whose "<R>" value is `name`, in
// the folder of the download folder field.
QString AlbumFolderNamed(const Session& session, const QString& name);

inline constexpr char kSettingsFile[] = "tesraset.ini";
QString SettingsPath(const Session& session);

}  // namespace app
