/*
 * Reads and writes the plan's four keys in the "set" section of an INI profile, and checks a plan
 * typed in the plan window. ConfirmPlan validates the choice, the time of day and the date, and
 * rejects moments not after now. It stores the planned moment as LocalEpochSeconds, so comparing
 * it with the same conversion of the clock involves no time zone. Dates are written in ISO form
 * and read back in ISO or the locale's short form.
 */
#include "dispatch/plan_file.h"

#include <QFileInfo>
#include <QLocale>

#include "platform/ini_profile.h"

namespace dispatch {
namespace {

constexpr char kSection[] = "set";
constexpr char kBadTime[] = "日期格式不合法,请重新输入";
constexpr char kPastTime[] =
    "不能输入已经过去的时间,请重新输入\r\r注意:如果您的系统时间格式为日/月/年或者年份是两位数表示"
    "的,可能导致Vemlor无法识别.请在控制面板里将系统日期格式设置为年/月/日并且年份为四位数表示即可"
    "正常使用本功能";

// Hours, a colon and minutes forming a time of day; nothing otherwise.
std::optional<QTime> TimeOfDay(const QString& text) {
  // Exactly one colon is accepted: "9:05" passes as 09:05, while "9:05:00" or "24:00" gives
  // nothing.
  const QStringList parts = text.trimmed().split(':');
  if (parts.size() != 2) return std::nullopt;
  bool hourOk = false;
  bool minuteOk = false;
  const int hour = parts[0].trimmed().toInt(&hourOk);
  const int minute = parts[1].trimmed().toInt(&minuteOk);
  if (!hourOk || !minuteOk || hour < 0 || hour > 23 || minute < 0 || minute > 59)
    return std::nullopt;
  return QTime(hour, minute);
}

const char* KeyOf(PlanChoice choice) {
  switch (choice) {
    case PlanChoice::AllStart:
      return "allstart";
    case PlanChoice::AllPause:
      return "allpause";
    case PlanChoice::Shutdown:
      return "shutdown";
    case PlanChoice::None:
      break;
  }
  // PlanChoice::None maps to an empty key.
  return "";
}

}  // namespace

std::optional<Plan> ReadPlan(const QString& path) {
  const QFileInfo file(path);
  // A missing file is not refused here; it is read through the profile like any other.
  if (file.exists() && !file.isReadable()) return std::nullopt;
  const platform::IniProfile ini(path);
  return Plan{ini.Read(kSection, "something"), ini.Read(kSection, "mytime"),
              ini.Read(kSection, "mydate"), ini.Read(kSection, "myhms")};
}

bool WritePlan(const QString& path, const Plan& plan) {
  platform::IniProfile ini(path);
  // The && chain stops at the first key that fails to write, leaving the later keys as they were.
  return ini.Write(kSection, "something", plan.something) &&
         ini.Write(kSection, "mytime", plan.mytime) && ini.Write(kSection, "mydate", plan.mydate) &&
         ini.Write(kSection, "myhms", plan.myhms);
}

qint64 LocalEpochSeconds(const QDateTime& local) {
  // Relabels the wall-clock fields as UTC, so no offset or daylight shift enters: local 1970-01-02
  // 00:00 always gives 86400.
  return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
}

QString PlanDateText(const QDate& date) { return date.toString(Qt::ISODate); }

QDate DateFromPlanText(const QString& text) {
  const QString trimmed = text.trimmed();
  // ISO text, as PlanDateText writes it, is tried first; the locale's short format is used only
  // when that fails.
  if (const QDate iso = QDate::fromString(trimmed, Qt::ISODate); iso.isValid()) return iso;
  const QDate local = QLocale().toDate(trimmed, QLocale::ShortFormat);
  // "12/13/26" reads as 1926: a plan is never for the last century.
  return local.isValid() && local.year() < 2000 && !trimmed.contains(QString::number(local.year()))
             ? local.addYears(100)
             : local;
}

PlanChoice ChoiceOf(const QString& something) {
  const QString key = something.trimmed();
  if (key == "allstart") return PlanChoice::AllStart;
  if (key == "allpause") return PlanChoice::AllPause;
  if (key == "shutdown") return PlanChoice::Shutdown;
  return PlanChoice::None;
}

PlanConfirmation ConfirmPlan(const QString& path, PlanChoice choice, const QDate& date,
                             const QString& timeText, const QDateTime& now) {
  // Shared reply for any write failure: the window stays open and the plan is not active.
  const PlanConfirmation fileError{false, false, kPlanFileError, kPlanFileErrorTitle};
  if (choice == PlanChoice::None) {
    // No choice clears the plan by writing all four keys empty; the window then closes with the
    // plan inactive.
    if (!WritePlan(path, Plan{})) return fileError;
    return {true, false, {}, {}};
  }
  const std::optional<QTime> time = TimeOfDay(timeText);
  if (!time || !date.isValid()) return {false, false, kBadTime, "错误"};
  const qint64 planned = LocalEpochSeconds(QDateTime(date, *time));
  // A moment equal to now counts as past, and the plan has zero seconds, so the current minute is
  // always refused.
  if (LocalEpochSeconds(now) >= planned) return {false, false, kPastTime, "错误"};
  // mytime keeps the epoch figure, while myhms keeps the time exactly as typed, surrounding spaces
  // included.
  const Plan plan{KeyOf(choice), QString::number(planned), PlanDateText(date), timeText};
  if (!WritePlan(path, plan)) return fileError;
  return {true, true, {}, {}};
}

}  // namespace dispatch
