#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The album's plan: one action, carried out once when its minute has passed ("plan.ini").
namespace dispatch {

inline constexpr char kPlanFileName[] = "plan.ini";
inline constexpr char kPlanFileError[] = "无法访问配置文件";
inline constexpr char kPlanFileErrorTitle[] = "严重错误";

struct Plan {
  QString something;  // "allstart", "allpause", "shutdown", or empty for none
  QString mytime;     // the planned moment, LocalEpochSeconds in decimal
  QString mydate;     // the planned date, ISO 8601 (files of before: the short date format)
  QString myhms;      // the time of day as typed, "hh:mm"
};

// Nothing when the file exists and cannot be read; a missing file is no plan.
std::optional<Plan> ReadPlan(const QString& path);
bool WritePlan(const QString& path, const Plan& plan);

// Seconds since 1970-01-01 00:00 of a local date and time, counted as if it were UTC.
qint64 LocalEpochSeconds(const QDateTime& local);

// `mydate` of a date, and the date of one: ISO 8601, or the locale's short format of older files
// with a two-digit year taken as this century's.
QString PlanDateText(const QDate& date);
QDate DateFromPlanText(const QString& text);

enum class PlanChoice { None, AllStart, AllPause, Shutdown };
PlanChoice ChoiceOf(const QString& something);

// What the plan window's "确定" decided: written (the plan is active unless it is none), or a
// message to show with the window left open.
struct PlanConfirmation {
  bool closeWindow = false;
  bool active = false;
  QString message;
  QString title;
};
PlanConfirmation ConfirmPlan(const QString& path, PlanChoice choice, const QDate& date,
                             const QString& timeText, const QDateTime& now);

}  // namespace dispatch
