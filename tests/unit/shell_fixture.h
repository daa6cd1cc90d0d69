#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/session.h"
#include "platform/clock.h"
#include "platform/dialog_service.h"
#include "support/sandbox.h"

// A session with scripted dialogs and a clock that never really waits.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("LANG", "zh_CN.UTF-8");
    platform::SetDialogs(&dialogs);
    platform::SetAppClock(&clock);
    session.localeId = 2052;
    session.toolFolder = testing_support::SandboxHome() + ".local/share/qorvi/";
    session.window.TntEdit1 = testing_support::SandboxHome() + "FDownload/";
  }
  void TearDown() override {
    platform::SetDialogs(nullptr);
    platform::SetAppClock(nullptr);
  }

  static void WriteFile(const QString& path, const QByteArray& content = "x") {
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

  platform::ScriptedDialogs dialogs;
  platform::ManualClock clock;
  app::Session session;
};
