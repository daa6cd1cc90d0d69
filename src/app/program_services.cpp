/*
 * Hands start-up a StartupServices value left default-constructed, with nothing filled in.
 */
#include "app/startup.h"

namespace app {

StartupServices ProgramStartupServices() {
  StartupServices services;
  return services;
}

}  // namespace app
