/*
 * Keeps the process-wide dialog service behind an atomic pointer. Its default is a ScriptedDialogs
 * with an empty script, so each question gets its default button. It also builds the information
 * and yes/no requests on that service.
 */
#include "platform/dialog_service.h"

#include <atomic>

namespace platform {
namespace {

ScriptedDialogs defaults;
std::atomic<DialogService*> current{&defaults};

}  // namespace

ScriptedDialogs::ScriptedDialogs(std::deque<DialogAnswer> script) : script_(std::move(script)) {}

DialogAnswer ScriptedDialogs::Ask(const DialogRequest& request) {
  // One mutex covers both the script and the record, so answers and recorded questions stay in
  // matching order across threads.
  std::lock_guard lock(mutex_);
  asked_ << request;
  // The question is recorded even when no scripted answer remains.
  if (script_.empty()) return request.defaultButton;
  const DialogAnswer answer = script_.front();
  script_.pop_front();
  return answer;
}

void ScriptedDialogs::Script(DialogAnswer answer) {
  std::lock_guard lock(mutex_);
  script_.push_back(answer);
}

QList<DialogRequest> ScriptedDialogs::Asked() const {
  std::lock_guard lock(mutex_);
  return asked_;
}

DialogService& Dialogs() { return *current.load(); }

void SetDialogs(DialogService* service) { current = service ? service : &defaults; }

void Inform(const QString& text, const QString& title) {
  Dialogs().Ask({text, title, DialogIcon::Information, DialogButtons::Ok, DialogAnswer::Ok});
}

bool AskYesNo(const QString& text, const QString& title, DialogAnswer defaultButton) {
  // Any answer other than Yes, such as a scripted Ok or Cancel, counts as no.
  return Dialogs().Ask({text, title, DialogIcon::Question, DialogButtons::YesNo, defaultButton}) ==
         DialogAnswer::Yes;
}

}  // namespace platform
