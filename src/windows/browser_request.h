#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <optional>

namespace windows {

// What the main window asks of the browser program: a web page, the window's width and where its
// centre goes. Sent as lines: width, centre x, centre y, address.
struct BrowserRequest {
  QString address;  // http or https only
  int width = 0;    // 0: as it is
  QPoint centre;

  QByteArray Text() const;
};

// The request in `text`; nothing when it does not read or names no web page.
std::optional<BrowserRequest> ReadBrowserRequest(const QByteArray& text);

// The name the browser program holds while it runs.
inline constexpr char kBrowserInstanceName[] = "browser";

}  // namespace windows
