#include "windows/browser_request.h"

#include <QList>
#include <QUrl>

namespace windows {
namespace {

constexpr int kWidestWindow = 10000;

}  // namespace

QByteArray BrowserRequest::Text() const {
  return QByteArray::number(width) + '\n' + QByteArray::number(centre.x()) + '\n' +
         QByteArray::number(centre.y()) + '\n' + address.toUtf8();
}

std::optional<BrowserRequest> ReadBrowserRequest(const QByteArray& text) {
  const QList<QByteArray> lines = text.split('\n');
  if (lines.size() != 4) return std::nullopt;
  bool widthOk = false, xOk = false, yOk = false;
  BrowserRequest request{QString::fromUtf8(lines[3]).trimmed(), lines[0].toInt(&widthOk),
                         QPoint(lines[1].toInt(&xOk), lines[2].toInt(&yOk))};
  // Anyone of the user's processes may ask: a page of the web, nothing else, in a sane window.
  const QUrl url(request.address, QUrl::StrictMode);
  const bool web =
      url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty();
  if (!widthOk || !xOk || !yOk || !web || request.width < 0 || request.width > kWidestWindow)
    return std::nullopt;
  return request;
}

}  // namespace windows
