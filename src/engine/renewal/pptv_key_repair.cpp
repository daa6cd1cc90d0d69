/*
 * Fetches a fresh key as text from the service's pptv_key page, then rewrites every line of the
 * run's address list and the task's last URL with it, appending the web type parameter to each.
 */
#include "engine/renewal/pptv_key_repair.h"

#include "engine/run/download_run.h"
#include "platform/locale_codepage.h"
#include "service/fetch.h"

namespace engine {

bool RepairPptvKey(DownloadRun& run) {
  QString page;
  if (!service::FetchText(run.env.settings.serviceBase + QStringLiteral("/util/pptv_key.php"),
                          &page, {}, {}, [&run] { return run.Stopped(); }))
    return false;
  const QByteArray key = platform::ToAnsi(page).trimmed();
  static const QByteArray kKeyParameter = "key=";
  static const QByteArray kWebType = "&type=web.fpp";
  QByteArray lastUrl = platform::ToAnsi(run.task.LastUrl.get());
  const qsizetype at = lastUrl.indexOf(kKeyParameter);
  // The old key is everything after the first "key=" up to the end of the last URL, later
  // parameters included; with no "key=" it is empty and the addresses only gain the suffix.
  const QByteArray oldKey = at < 0 ? QByteArray() : lastUrl.mid(at + kKeyParameter.size());
  auto repaired = [&](QByteArray address) {
    // Nothing to look for would insert the key between every two characters.
    if (!oldKey.isEmpty()) address.replace(oldKey, key);
    return address + kWebType;
  };
  run.FAddresses.update([&](tasks::AddressLines& lines) {
    for (QByteArray& line : lines) line = repaired(line);
  });
  run.task.LastUrl.set(platform::FromAnsi(repaired(lastUrl)));
  return true;
}

}  // namespace engine
