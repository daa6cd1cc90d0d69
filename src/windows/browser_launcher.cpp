/*
 * Opens a page either by handing the request to a browser program that is already running, or by
 * starting one with the width, centre and address as command-line arguments.
 */
#include "windows/browser_launcher.h"

#include <QCoreApplication>

#include "platform/command_line.h"
#include "platform/single_instance.h"

namespace windows {

bool BrowserLauncher::Open(const BrowserRequest& request, QString* why) {
  platform::SingleInstance running;
  if (!running.Claim(kBrowserInstanceName, request.Text())) return true;  // it was told
  running.Release();  // free for the program started now
  platform::CommandLine line(QCoreApplication::applicationDirPath() + "/tesra-browser");
  line.Text(" ")
      .Arg(QString::number(request.width))
      .Text(" ")
      .Arg(QString::number(request.centre.x()));
  line.Text(" ").Arg(QString::number(request.centre.y())).Text(" ").Arg(request.address);
  const std::optional<QString> text = line.Line();
  // When the command line cannot be built, Refusal supplies the reason. why is written without a
  // null check, so callers must pass a valid pointer.
  if (!text) {
    *why = line.Refusal();
    return false;
  }
  browser_ = std::make_unique<platform::ChildProcess>();
  if (browser_->Start(*text)) return true;
  *why = browser_->StartError();
  return false;
}

}  // namespace windows
