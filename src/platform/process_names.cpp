#include "platform/process_names.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>

namespace platform {
namespace {

constexpr int kCommandNameLength = 15;  // the kernel keeps this much of a program's file name

// The file name a process was started from (a script's own name, not its interpreter's), as far
// as the kernel keeps it.
QString CommandName(const QString& processFolder) {
  QFile comm(processFolder + "/comm");
  if (!comm.open(QIODevice::ReadOnly)) return {};
  return QString::fromLocal8Bit(comm.readAll().trimmed());
}

// The parent's id from "stat": the fourth field, after the name in parentheses (which may hold
// blanks and parentheses itself).
pid_t ParentOf(const QString& processFolder) {
  QFile stat(processFolder + "/stat");
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 1).simplified().split(' ');
  return fields.size() > 1 ? fields[1].toInt() : -1;
}

}  // namespace

int TerminateProcessesNamed(const QStringList& names, ProcessScope scope) {
  const uid_t me = getuid();
  const pid_t self = getpid();
  int signalled = 0;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const pid_t pid = entry.toInt(&number);
    if (!number || pid == self) continue;
    const QString folder = "/proc/" + entry;
    struct stat owner {};
    if (stat(folder.toLocal8Bit().constData(), &owner) != 0 || owner.st_uid != me) continue;
    if (scope == ProcessScope::OwnChildren && ParentOf(folder) != self) continue;
    const QString program = CommandName(folder);
    const bool named = std::any_of(names.begin(), names.end(), [&program](const QString& name) {
      return name.left(kCommandNameLength).compare(program, Qt::CaseInsensitive) == 0;
    });
    if (program.isEmpty() || !named) continue;
    if (kill(pid, SIGKILL) == 0) ++signalled;
  }
  return signalled;
}

}  // namespace platform
