#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "shell/session.h"

namespace windows {

// The plan window: one action for a date and a minute of the day.
class TTntForm15 : public QWidget {
  Q_OBJECT
 public:
  TTntForm15(app::Session& session, QWidget* parent);
  // Fills the window from the album's plan and shows it.
  void Open();

  QRadioButton* TntRadioButton1;  // "无"
  QRadioButton* TntRadioButton2;  // "开始全部任务"
  QRadioButton* TntRadioButton3;  // "暂停全部任务"
  QRadioButton* TntRadioButton4;  // "关机"
  QDateEdit* DateTimePicker1;
  QComboBox* TntComboBox1;  // the time of day, editable
  QPushButton* TntButton1;  // "确定"
  QPushButton* TntButton2;  // "取消"

 private:
  void Confirm();

  app::Session& session_;
};

// The countdown before a planned start or pause of everything. Closing it by its title bar
// leaves its timer running, so the action still comes.
class TTntForm16 : public QWidget {
  Q_OBJECT
 public:
  TTntForm16(app::Session& session, std::function<void()> startAll, std::function<void()> pauseAll,
             QWidget* parent);
  void Start();

  QLabel* TntLabel1;
  QPushButton* TntButton1;  // "立即执行"
  QPushButton* TntButton2;  // "取消"
  QTimer Timer1;

 private:
  void Finish();

  app::Session& session_;
  std::function<void()> startAll_;
  std::function<void()> pauseAll_;
};

// The countdown before the computer is shut down.
class TTntForm12 : public QWidget {
  Q_OBJECT
 public:
  TTntForm12(app::Session& session, std::function<void()> terminate, QWidget* parent);
  void Start();

  QLabel* TntLabel1;
  QLabel* TntLabel2;
  QPushButton* TntButton1;  // "取消关机"
  QTimer Timer1;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  app::Session& session_;
};

}  // namespace windows
