/*
 * Gives the whole test process one temporary root that stands for the user's home, and resets that
 * home before use by recreating its folders and pointing HOME and the XDG variables into it.
 */
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace testing_support {
namespace {

QTemporaryDir& Root() {
  // Built on the first call and removed by QTemporaryDir's destructor when the process exits, so
  // every test shares one root.
  static QTemporaryDir root(QDir::tempPath() + "/tesra-test-XXXXXX");
  return root;
}

}  // namespace

QString SandboxHome() { return Root().path() + "/home/"; }

void ResetSandbox() {
  QDir(SandboxHome()).removeRecursively();
  const QString home = SandboxHome();
  for (const char* sub : {"", ".local/share", ".config", "Desktop"}) QDir().mkpath(home + sub);
  qputenv("HOME", home.toUtf8());
  qputenv("XDG_DATA_HOME", (home + ".local/share").toUtf8());
  qputenv("XDG_CONFIG_HOME", (home + ".config").toUtf8());
  qputenv("XDG_DESKTOP_DIR", (home + "Desktop").toUtf8());
  // The runtime folder holds each album's lock: the user's alone, as the desktop makes it.
  QDir().mkpath(home + ".run");
  QFile::setPermissions(home + ".run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", (home + ".run").toUtf8());
}

}  // namespace testing_support
