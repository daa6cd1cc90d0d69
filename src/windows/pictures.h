#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

// The program's pictures, drawn rather than shipped: status dots, tray icons, the banner.
namespace app {

// Row icons by status: stopped, finished, failed, downloading, paused, waiting.
QList<QIcon> StatusIcons();
// The tray pictures: finished (`TntImage1`) and busy (`TntImage2`).
// The program's own icon: windows, message boxes, the tray's menu.
QIcon ProgramIcon();
QIcon BusyTrayIcon();
QIcon FinishedTrayIcon();
QPixmap BannerStrip(int width, int height);
// A small round picture with a glyph, for the banner links and the big buttons.
QIcon GlyphIcon(const QString& glyph, const QColor& colour, int size = 20);

}  // namespace app
