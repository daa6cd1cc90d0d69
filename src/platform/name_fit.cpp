#include "platform/name_fit.h"

#include <QList>

#include "platform/locale_codepage.h"

namespace platform {
namespace {

QString WithoutSeparators(QString name) {
  for (QChar& c : name)
    if (c == QLatin1Char('/') || c.isNull()) c = QLatin1Char('_');
  if (name.count(QLatin1Char('.')) == name.size())
    name = QString(std::max<qsizetype>(1, name.size()), QLatin1Char('_'));
  return name;
}

// A cut may leave half of a surrogate pair behind; that half is no character.
void DropLoneSurrogates(QString& name) {
  for (qsizetype i = name.size() - 1; i >= 0; --i) {
    const bool paired = name[i].isHighSurrogate()
                            ? i + 1 < name.size() && name[i + 1].isLowSurrogate()
                        : name[i].isLowSurrogate() ? i > 0 && name[i - 1].isHighSurrogate()
                                                   : true;
    if (!paired) name.remove(i, 1);
  }
}

bool Fits(const QString& name, qsizetype maxBytes) {
  return name.toUtf8().size() <= maxBytes && Form936(name).toUtf8().size() <= maxBytes;
}

// Where each whole character of `text` starts, and its end.
QList<qsizetype> CharacterBounds(const QString& text) {
  QList<qsizetype> bounds;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (!text[i].isLowSurrogate() || i == 0 || !text[i - 1].isHighSurrogate()) bounds << i;
  bounds << text.size();
  return bounds;
}

}  // namespace

QString FitName(const QString& name, qsizetype maxBytes, qsizetype keptTail) {
  QString fitted = WithoutSeparators(name);
  // Every character needs at least one byte, so a very long name loses its surplus in one step.
  qsizetype tail = std::clamp<qsizetype>(keptTail, 0, fitted.size());
  const qsizetype surplus = fitted.size() - maxBytes;
  if (surplus > 0) {
    fitted.remove(std::max<qsizetype>(0, fitted.size() - tail - surplus), surplus);
    DropLoneSurrogates(fitted);
    tail = std::min(tail, fitted.size());
  }
  if (Fits(fitted, maxBytes)) return WithoutSeparators(fitted);

  // Keep the most whole characters of the part before the tail that still fit: the bytes only
  // fall as characters go, so a binary search finds them.
  const QString head = fitted.left(fitted.size() - tail);
  QString end = fitted.right(tail);
  const QList<qsizetype> bounds = CharacterBounds(head);
  qsizetype kept = 0;
  for (qsizetype low = 0, high = bounds.size() - 1; low <= high;) {
    const qsizetype middle = (low + high) / 2;
    if (Fits(head.left(bounds[middle]) + end, maxBytes)) {
      kept = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  if (kept > 0 || Fits(end, maxBytes)) return WithoutSeparators(head.left(bounds[kept]) + end);
  // The tail alone is too long: it loses characters from its start.
  while (!end.isEmpty() && !Fits(end, maxBytes)) end.remove(0, CharacterBounds(end)[1]);
  return WithoutSeparators(end);
}

}  // namespace platform
