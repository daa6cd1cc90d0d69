/*
 * Asks logind for a blocking sleep inhibitor when constructed and keeps the file descriptor it
 * returns; the lock lasts for as long as that descriptor stays open.
 */
#include "platform/sleep_inhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

namespace platform {

SleepInhibitor::SleepInhibitor() {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return;
  QDBusMessage call =
      QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", "Inhibit");
  call << QString("sleep") << QString("tesra") << QString("downloads are running")
       << QString("block");
  const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, 3000);
  // A failed or timed-out call leaves lock_ invalid, so Held() is false.
  if (reply.isValid()) lock_ = reply.value();
}

}  // namespace platform
