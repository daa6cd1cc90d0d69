#pragma once

#include <QString>
#include <memory>

#include "platform/process_runner.h"
#include "windows/browser_request.h"

namespace windows {

// Shows web pages in the browser program (tesra-browser beside this one), which alone loads the
// web engine: a running one is handed the page, else one is started and ends with this program.
class BrowserLauncher {
 public:
  // False, with the reason in `why`, when no browser could show the page.
  bool Open(const BrowserRequest& request, QString* why);

 private:
  std::unique_ptr<platform::ChildProcess> browser_;
};

}  // namespace windows
