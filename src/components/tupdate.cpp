/*
 * Runs the update check: after a wait it fetches the update list into the install folder, compares
 * each listed version with the installed program's file version, and on any difference asks
 * through ask_ and hands the upgrade program to open_. The thread deletes itself through
 * deleteLater once finished.
 */
#include "components/tupdate.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "platform/clock.h"
#include "platform/file_version.h"
#include "platform/ini_profile.h"
#include "service/fetch.h"

namespace components {
namespace {

constexpr qint64 kWaitAfterStartMs = 10000;

// Each program of the family and the key of the update list that names its version.
const std::pair<const char*, const char*> kPrograms[] = {{"tesra.exe", "tesra_ver"},
                                                         {"ostra.exe", "ostra_ver"},
                                                         {"pelmar.exe", "pelmar_ver"},
                                                         {"drovani.exe", "drovani_ver"},
                                                         {"upgrade.exe", "upgrade_ver"}};

bool SaveLines(const QString& path, const QString& text) {
  static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
  QSaveFile file(path);
  QStringList lines = text.split(kLineBreak);
  // Any line-break style becomes CRLF, and a trailing break yields one empty piece, dropped here,
  // so "a\nb\n" is written as "a\r\nb\r\n". QSaveFile keeps the old list unless every byte is
  // written and committed.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  const QByteArray bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

Tupdate::Tupdate(Setup setup, Ask ask, Open open)
    : setup_(std::move(setup)), ask_(std::move(ask)), open_(std::move(open)) {
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void Tupdate::Check() {
  platform::AppClock().SleepMs(kWaitAfterStartMs);
  const QString listPath = setup_.installFolder + QStringLiteral("vemlorupdate.ini");
  // Only installs that already have a local update list are checked; a failed fetch or save also
  // ends the check.
  if (setup_.installFolder.isEmpty() || !QFileInfo::exists(listPath)) return;
  QString list;
  if (!service::FetchText(setup_.updateBase + QStringLiteral("/vemlor_update/vemlorupdate.ini"), &list))
    return;
  if (!SaveLines(listPath, list)) return;
  const platform::IniProfile updateList(listPath);
  bool differs = false;
  for (const auto& [program, key] : kPrograms) {
    // A program missing from the list counts as version "0".
    const QString listed = updateList.Read(QStringLiteral("exe"), QString::fromLatin1(key), QStringLiteral("0"));
    const QString installed = platform::FileVersion(setup_.installFolder + QString::fromLatin1(program));
    // One differing program is enough to offer the upgrade.
    if (installed.trimmed() != listed.trimmed()) differs = true;
  }
  QDir().mkpath(setup_.installFolder + QStringLiteral("tmp"));
  if (!differs || !ask_ ||
      !ask_(QStringLiteral("发现更新版本的Vemlor,是否立即升级到最新版?\r\n")))
    return;
  const QString upgrade = setup_.installFolder + QStringLiteral("upgrade.exe");
  if (QFileInfo::exists(upgrade) && open_) open_(upgrade);
}

}  // namespace components
