/*
 * Draws every picture the program uses at run time with QPainter. Dot paints an antialiased filled
 * circle on a transparent square, and TrayPicture and GlyphIcon paint a bold white glyph centred
 * on such a dot.
 */
#include "windows/pictures.h"

#include <QLinearGradient>
#include <QPainter>

namespace app {
namespace {

QPixmap Dot(const QColor& colour, int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  // Inset by one pixel on each side so the antialiased edge is not clipped; a 12-pixel dot is a
  // 10-pixel circle.
  painter.drawEllipse(1, 1, size - 2, size - 2);
  return picture;
}

QIcon TrayPicture(const QColor& colour, const QString& glyph) {
  // Tray pictures are always 32 pixels with a fixed 20-pixel glyph, unlike GlyphIcon, which scales
  // the glyph.
  QPixmap picture = Dot(colour, 32);
  QPainter painter(&picture);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(20);
  painter.setFont(font);
  painter.drawText(picture.rect(), Qt::AlignCenter, glyph);
  return QIcon(picture);
}

}  // namespace

QList<QIcon> StatusIcons() {
  QList<QIcon> icons;
  for (const char* colour : {"#9AA3AD", "#4CAF50", "#E53935", "#1E88E5", "#FB8C00", "#FDD835"})
    icons << QIcon(Dot(QColor(colour), 12));
  return icons;
}

QIcon ProgramIcon() {
  QIcon icon;
  // One icon holding four sizes, so Qt can pick the nearest size for each use instead of scaling
  // one picture.
  for (const int size : {16, 32, 48, 64}) icon.addPixmap(GlyphIcon("V", QColor("#0B3D91"), size).pixmap(size, size));
  return icon;
}

QIcon BusyTrayIcon() { return TrayPicture(QColor("#1E88E5"), "↓"); }

QIcon FinishedTrayIcon() { return TrayPicture(QColor("#43A047"), "✓"); }

QIcon GlyphIcon(const QString& glyph, const QColor& colour, int size) {
  QPixmap picture = Dot(colour, size);
  QPainter painter(&picture);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  // The glyph height is two thirds of the picture: the default size of 20 gives 13 pixels by
  // integer division.
  font.setPixelSize(size * 2 / 3);
  painter.setFont(font);
  painter.drawText(picture.rect(), Qt::AlignCenter, glyph);
  return QIcon(picture);
}

QPixmap BannerStrip(int width, int height) {
  QPixmap strip(width, height);
  QPainter painter(&strip);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, QColor("#0B3D91"));
  gradient.setColorAt(1, QColor("#1E88E5"));
  painter.fillRect(strip.rect(), gradient);
  painter.setPen(QColor(255, 255, 255, 40));
  // Pale diagonal stripes every 24 pixels; starting at x = -height makes the first stripe reach
  // the bottom-left corner.
  for (int x = -height; x < width; x += 24) painter.drawLine(x, height, x + height, 0);
  QFont font = painter.font();
  font.setPixelSize(34);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // The text box stops 24 pixels above the bottom, so the title is centred in the upper part of
  // the strip.
  painter.drawText(QRect(24, 0, width, height - 24), Qt::AlignVCenter, "Vemlor Tesra");
  return strip;
}

}  // namespace app
