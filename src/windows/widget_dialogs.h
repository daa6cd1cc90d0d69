#pragma once

#include <QString>

#include "platform/dialog_service.h"

namespace app {

// Message boxes on screen, modal to the active window. A box that names no title carries the
// application title, which start-up changes once the album is known.
class WidgetDialogs : public platform::DialogService {
 public:
  explicit WidgetDialogs(const QString& applicationTitle) : applicationTitle_(applicationTitle) {}
  platform::DialogAnswer Ask(const platform::DialogRequest& request) override;

 private:
  const QString& applicationTitle_;
};

}  // namespace app
