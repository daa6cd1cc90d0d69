#include "shell/headless_dialogs.h"

#include <cstdio>

namespace app {

platform::DialogAnswer HeadlessDialogs::Ask(const platform::DialogRequest& request) {
  const bool question = request.buttons == platform::DialogButtons::YesNo;
  const platform::DialogAnswer answer =
      question ? platform::DialogAnswer::No : platform::DialogAnswer::Ok;
  QString text = request.text;
  text.replace("\r\n", "\n").replace('\r', '\n');
  std::fprintf(stderr, "[%s] %s\n-> %s\n", qPrintable(request.title), qPrintable(text),
               question ? "否" : "确定");
  return answer;
}

}  // namespace app
