#pragma once

#include "platform/clock.h"
#include "platform/dialog_service.h"

namespace testing_support {

// Message boxes answered from a script and a clock that never really waits, for as long as the
// object lives.
class ScriptedEnvironment {
 public:
  ScriptedEnvironment() {
    platform::SetDialogs(&dialogs);
    platform::SetAppClock(&clock);
  }
  ~ScriptedEnvironment() {
    platform::SetDialogs(nullptr);
    platform::SetAppClock(nullptr);
  }
  ScriptedEnvironment(const ScriptedEnvironment&) = delete;
  ScriptedEnvironment& operator=(const ScriptedEnvironment&) = delete;

  platform::ScriptedDialogs dialogs;
  platform::ManualClock clock;
};

}  // namespace testing_support
