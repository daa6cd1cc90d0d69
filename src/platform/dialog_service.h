#pragma once

#include <QList>
#include <QString>
#include <deque>
#include <mutex>

namespace platform {

enum class DialogIcon { None, Information, Question, Warning, Error };
enum class DialogButtons { Ok, YesNo, OkCancel };
enum class DialogAnswer { Ok, Cancel, Yes, No };

struct DialogRequest {
  QString text;
  QString title;
  DialogIcon icon = DialogIcon::None;
  DialogButtons buttons = DialogButtons::Ok;
  DialogAnswer defaultButton = DialogAnswer::Ok;
};

// Every message box of the program goes through this service.
class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual DialogAnswer Ask(const DialogRequest& request) = 0;
};

// Answers from a script, in order, and records every question. When the script runs out, a
// question gets its default button.
class ScriptedDialogs : public DialogService {
 public:
  explicit ScriptedDialogs(std::deque<DialogAnswer> script = {});
  DialogAnswer Ask(const DialogRequest& request) override;
  void Script(DialogAnswer answer);
  QList<DialogRequest> Asked() const;

 private:
  mutable std::mutex mutex_;
  std::deque<DialogAnswer> script_;
  QList<DialogRequest> asked_;
};

DialogService& Dialogs();
// Replaces the service; nullptr restores one that answers every question with its default.
void SetDialogs(DialogService* service);

// Short forms of the usual boxes.
void Inform(const QString& text, const QString& title = {});
bool AskYesNo(const QString& text, const QString& title, DialogAnswer defaultButton = DialogAnswer::Yes);

}  // namespace platform
