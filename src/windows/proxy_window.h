#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "shell/proxy_setup.h"
#include "shell/session.h"

namespace windows {

// "代理设置": the proxy of every request. In proxy-setup mode (a start-up that could not reach the
// service) every way out of it ends the program, so that it starts again with the new proxy.
class TTntForm6 : public QWidget {
  Q_OBJECT
 public:
  // `terminate` ends the program; `systemProxy` gives the desktop's proxy text.
  TTntForm6(app::Session& session, std::function<void()> terminate,
            std::function<QString()> systemProxy, QWidget* parent = nullptr);

  QCheckBox* TntCheckBox1;  // "禁用代理设置"
  QLineEdit* TntEdit1;      // "代理服务器:"
  QLineEdit* TntEdit2;      // "代理端口:"
  QLineEdit* TntEdit3;      // "用户名:"
  QLineEdit* TntEdit4;      // "密码:"
  QPushButton* TntButton3;  // "使用IE代理"
  QPushButton* TntButton1;  // "保存设置"
  QPushButton* TntButton2;  // "关闭"

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Load();
  void ShowFields(const app::ProxyFields& fields);
  app::ProxyFields Fields() const;
  void EnableFields(bool enabled);
  void Save();
  void TakeSystemProxy();
  void Terminate();

  app::Session& session_;
  std::function<void()> terminate_;
  std::function<QString()> systemProxy_;
  QList<QWidget*> fieldWidgets_;
  bool terminating_ = false;
  bool passwordUnread_ = false;
};

}  // namespace windows
