#pragma once

#include "platform/dialog_service.h"

namespace app {

// Message boxes of a run without a window: OK to messages, No to questions; each one and its
// answer go to standard error.
class HeadlessDialogs : public platform::DialogService {
 public:
  platform::DialogAnswer Ask(const platform::DialogRequest& request) override;
};

}  // namespace app
