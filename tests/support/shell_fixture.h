/*
 * A gtest fixture that, before each test, sets a Chinese locale and places the session's tool and
 * download folders under the sandbox home. UseAlbum builds the album folder from the download
 * folder that SetUp assigned, so it only works after SetUp has run. The members scripted, dialogs
 * and clock are declared in that order so the two references bind to an environment that has
 * already been constructed.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "shell/session.h"
#include "support/sandbox.h"
#include "support/scripted_environment.h"

// A session in the sandbox, with scripted dialogs and a clock that never really waits.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("LANG", "zh_CN.UTF-8");
    session.localeId = 2052;
    // These are only paths and nothing here creates them; ResetSandbox has already made the home,
    // and WriteFile makes any parent folder a test needs.
    session.toolFolder = testing_support::SandboxHome() + ".local/share/qorvi/";
    session.window.TntEdit1 = testing_support::SandboxHome() + "FDownload/";
  }

  // Album 123 "海贼王" in the download folder.
  void UseAlbum() {
    session.album.AlbumId = "123";
    session.album.AlbumName = "海贼王";
    session.album.albumFolder = session.window.TntEdit1 + "海贼王/";
  }

  static void WriteFile(const QString& path, const QByteArray& content = "x") {
    // section('/', 0, -2) drops the last path part, so "a/b/c.txt" gives "a/b".
    QDir().mkpath(path.section('/', 0, -2));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
  }
  static QByteArray ReadFile(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

  testing_support::ScriptedEnvironment scripted;
  platform::ScriptedDialogs& dialogs = scripted.dialogs;
  platform::ManualClock& clock = scripted.clock;
  app::Session session;
};
