#include "platform/name_fit.h"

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

}  // namespace

QString FitName(const QString& name, qsizetype maxBytes, qsizetype keptTail) {
  QString fitted = WithoutSeparators(name);
  qsizetype tail = std::clamp<qsizetype>(keptTail, 0, fitted.size());
  // Every character needs at least one byte, so a very long name loses its surplus in one step.
  const qsizetype surplus = fitted.size() - maxBytes;
  if (surplus > 0) {
    const qsizetype cutEnd = fitted.size() - tail;
    fitted.remove(std::max<qsizetype>(0, cutEnd - surplus), surplus);
    DropLoneSurrogates(fitted);
    tail = std::min(tail, fitted.size());
  }
  while (!fitted.isEmpty() && !Fits(fitted, maxBytes)) {
    const qsizetype cutEnd = fitted.size() - tail;
    const qsizetype at = cutEnd > 0 ? cutEnd - 1 : 0;
    const bool pair = (at > 0 && fitted[at].isLowSurrogate()) ||
                      (at + 1 < fitted.size() && fitted[at].isHighSurrogate());
    const qsizetype from = pair && fitted[at].isLowSurrogate() ? at - 1 : at;
    fitted.remove(from, pair ? 2 : 1);
    tail = std::min(tail, fitted.size());
  }
  return WithoutSeparators(fitted);
}

}  // namespace platform
