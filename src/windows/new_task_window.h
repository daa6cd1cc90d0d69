#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "shell/new_task.h"

namespace windows {

// The new task dialog of a first visit: the album, the folder and the naming and handling
// choices. "开始" hands them to the logic; a refused folder keeps the dialog open.
class TTntForm13 : public QWidget {
  Q_OBJECT
 public:
  TTntForm13(app::Session& session, std::function<void()> startAll, QWidget* parent = nullptr);

  QLineEdit* TntEdit1;
  QLabel* TntLabel9;
  QPushButton *TntButton1, *TntButton2, *TntButton3;
  QCheckBox *TntCheckBox1, *TntCheckBox2, *TntCheckBox3, *TntCheckBox4, *TntCheckBox5,
      *TntCheckBox6, *TntCheckBox7;

 signals:
  // "开始" was accepted; the dialog has hidden itself.
  void Started(bool minimise);

 private:
  void Show(const app::NewTaskChoices& choices);
  app::NewTaskChoices Choices() const;
  void TntButton1Click();
  void TntButton2Click();

  app::Session& session_;
  std::function<void()> startAll_;
  app::NewTaskChoices shown_;
};

}  // namespace windows
