#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace integration {

// Copies the program under `name` into `folder` (as the web site's program copy of an album)
// unless it is there, and starts it headless with the Chinese locale the test albums are named
// in, through `wrapper` (a program and its arguments) when one is given.
void StartHeadless(QProcess& program, const QString& folder, const QString& name,
                   const QStringList& wrapper = {});
// Starts `path` with `arguments` in the Chinese locale the test albums are named in.
void StartProgram(QProcess& program, const QString& path, const QStringList& arguments);
// Polls until `ready` holds or the program has ended by itself; fails the test if neither
// happens within two minutes (a hang guard: nothing depends on how long it takes).
void WaitUntil(QProcess& program, const std::function<bool()>& ready);
// SIGKILL: no chance to save or close anything.
void KillNow(QProcess& program);
// Once `progress` moves (bytes flow again), waits a random moment of at most `longestMs` and
// kills the program.
void KillAtRandomMoment(QProcess& program, const std::function<qint64()>& progress, int longestMs);
// Waits for a started program to end by itself; its exit status, or -1 after a signal or a hang.
int WaitForExit(QProcess& program);

// The bytes of a file; empty when it cannot be read.
QByteArray FileBytes(const QString& path);

// The joiners beside the program in the sandbox's install folder, with their salts in deploy.ini.
// `flvjoin`, when given, stands in for the built FLV joiner.
void InstallJoiners(const QString& flvjoin = {});
// The built FLV joiner, for a stand-in that hands over to it.
QString BuiltFlvJoiner();

}  // namespace integration
