#include "service/address_album.h"

#include <QUrl>

#include "platform/name_fit.h"
#include "service/answer_parser.h"

namespace service {
namespace {

// Text from an address made fit for one tag line: no line breaks, no tags, no path characters.
QString TagValue(QString text) {
  for (QChar& c : text)
    if (c.category() == QChar::Other_Control) c = ' ';
  return platform::FitName(SanitiseName(text));
}

// The last part of the path without its extension, or the host for an address without one.
QString TitleOf(const QUrl& url) {
  QString name = url.fileName(QUrl::FullyDecoded);
  if (const qsizetype dot = name.lastIndexOf('.'); dot > 0) name.truncate(dot);
  name = TagValue(name);
  return name.isEmpty() || name == "_" ? TagValue(url.host()) : name;
}

// Beyond this many albums of one name something else is wrong.
constexpr int kMostNamesTried = 100;

QByteArray AnswerOf(const QString& name, const QList<QUrl>& clips) {
  QString answer = "<R>" + name + "\n";
  for (qsizetype i = 0; i < clips.size(); ++i) {
    const QUrl& url = clips[i];
    answer += QStringLiteral("<$>\n<X>%1\n<N>%2\n<P>%3\n<U>%4\n<&>\n")
                  .arg(i + 1)
                  .arg(TitleOf(url), TagValue(url.host()),
                       QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded)));
  }
  return answer.toUtf8();
}

}  // namespace

LocalAlbumRead AlbumOfAddresses(const QStringList& addresses, const AlbumNameHeld& heldByAnother) {
  QList<QUrl> clips;
  for (const QString& address : addresses) {
    if (!IsDownloadableAddress(address)) return UnsupportedAddress(address);
    const QUrl url(address.trimmed());
    if (!clips.contains(url)) clips << url;
  }
  if (clips.isEmpty()) return QStringLiteral("没有给出要下载的地址");
  const QString first = TitleOf(clips.first());
  const QString name = clips.size() == 1
                           ? first
                           : TagValue(QStringLiteral("%1等%2个视频").arg(first, QString::number(clips.size())));
  QString candidate = name;
  QByteArray answer = AnswerOf(candidate, clips);
  for (int n = 2; heldByAnother && heldByAnother(candidate, answer); ++n) {
    if (n > kMostNamesTried)
      return QStringLiteral("下载目录中已有太多名为\"%1\"的专辑,请先整理下载目录").arg(name);
    candidate = TagValue(QStringLiteral("%1 (%2)").arg(name, QString::number(n)));
    answer = AnswerOf(candidate, clips);
  }
  const QString origin = clips.size() == 1 ? QStringLiteral("命令行中的地址")
                                           : QStringLiteral("命令行中的%1个地址").arg(clips.size());
  return CheckedAnswer(answer, origin, origin);
}

}  // namespace service
