/*
 * Plays a sound file once through a QSoundEffect owned by the application object, which deletes
 * itself after it stops.
 */
#include "platform/sound.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

void PlaySound(const QString& path) {
  if (!QFileInfo::exists(path) || !QCoreApplication::instance()) return;
  auto* effect = new QSoundEffect(QCoreApplication::instance());
  QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
    // playingChanged also fires when playing starts, so the effect is deleted only on the change
    // to not playing.
    if (!effect->isPlaying()) effect->deleteLater();
  });
  effect->setSource(QUrl::fromLocalFile(path));
  effect->play();
}

}  // namespace platform
