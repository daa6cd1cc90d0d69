#pragma once

#include <QString>

namespace platform {

// Shuts the computer down; tests put a recorder in its place.
class PowerOff {
 public:
  virtual ~PowerOff() = default;
  // Empty when the system took the request, else its reason.
  virtual QString Request() = 0;
};

// logind's PowerOff on the system bus, without asking the user (a refusal is the answer).
class LogindPowerOff : public PowerOff {
 public:
  QString Request() override;
};

PowerOff& SystemPowerOff();
// Replaces the power-off (tests); nullptr restores logind's.
void SetSystemPowerOff(PowerOff* powerOff);

}  // namespace platform
