#pragma once

#include "platform/dialog_service.h"

namespace app {

// Message boxes on screen, modal to the active window.
class WidgetDialogs : public platform::DialogService {
 public:
  platform::DialogAnswer Ask(const platform::DialogRequest& request) override;
};

}  // namespace app
