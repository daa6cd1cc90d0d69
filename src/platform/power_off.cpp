/*
 * Sends logind a PowerOff call on the system bus that does not ask the user, and turns an error
 * reply into a reason text. SystemPowerOff hands out the logind one unless SetSystemPowerOff has
 * put another in its place.
 */
#include "platform/power_off.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace platform {
namespace {

constexpr int kCallLimitMs = 5000;

PowerOff* replacement = nullptr;

}  // namespace

QString LogindPowerOff::Request() {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return QStringLiteral("no system bus");
  QDBusMessage call =
      QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", "PowerOff");
  call << false;  // not interactive: no password prompt behind the countdown
  // Blocks for up to five seconds; a call that times out also comes back as an error reply.
  const QDBusMessage reply = bus.call(call, QDBus::Block, kCallLimitMs);
  if (reply.type() == QDBusMessage::ErrorMessage) return reply.errorName() + ": " + reply.errorMessage();
  return {};
}

PowerOff& SystemPowerOff() {
  static LogindPowerOff logind;
  return replacement ? *replacement : logind;
}

void SetSystemPowerOff(PowerOff* powerOff) { replacement = powerOff; }

}  // namespace platform
