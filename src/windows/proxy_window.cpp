/*
 * Edits the proxy used by the program's requests. Load fills the fields from the stored settings
 * when the window opens, ShowFields and Fields move an app::ProxyFields into and out of the
 * widgets, and Save writes them back. A storage failure ends the program through Terminate, and in
 * proxy-setup mode closing the window does too.
 */
#include "windows/proxy_window.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QGridLayout>

#include "platform/dialog_service.h"
#include "windows/window_keys.h"
#include "windows/window_placement.h"

namespace windows {

TTntForm6::TTntForm6(app::Session& session, std::function<void()> terminate,
                     std::function<QString()> systemProxy, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      session_(session),
      terminate_(std::move(terminate)),
      systemProxy_(std::move(systemProxy)) {
  setWindowTitle("代理设置");
  setFixedSize(320, 250);
  auto* grid = new QGridLayout(this);
  TntCheckBox1 = new QCheckBox("禁用代理设置");
  // Starts ticked with the fields disabled; Load replaces both with the stored state.
  TntCheckBox1->setChecked(true);
  TntButton3 = new QPushButton("使用IE代理");
  TntButton3->setToolTip("在Linux上读取桌面环境的代理设置(系统设置中的网络代理),没有时读取 http_proxy 环境变量");
  grid->addWidget(TntCheckBox1, 0, 0, 1, 2);
  grid->addWidget(TntButton3, 0, 2);
  TntEdit1 = new QLineEdit;
  TntEdit2 = new QLineEdit;
  TntEdit3 = new QLineEdit;
  TntEdit4 = new QLineEdit;
  TntEdit4->setEchoMode(QLineEdit::Password);
  int row = 1;
  for (const auto& [text, edit] : {std::pair{"代理服务器:", TntEdit1}, std::pair{"代理端口:", TntEdit2},
                                   std::pair{"用户名:", TntEdit3}, std::pair{"密码:", TntEdit4}}) {
    auto* label = new QLabel(text);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1, 1, 2);
    // Labels and edits are collected together so EnableFields greys each label with its edit; the
    // buttons go on row 5, below the last field.
    fieldWidgets_ << label << edit;
    ++row;
  }
  TntButton1 = new QPushButton("保存设置");
  TntButton2 = new QPushButton("关闭");
  grid->addWidget(TntButton1, row, 1);
  grid->addWidget(TntButton2, row, 2);
  EnableFields(false);
  connect(TntCheckBox1, &QCheckBox::clicked, this, [this](bool disabled) {
    EnableFields(!disabled);
    // The switch is reported as soon as it is clicked, before any save.
    app::ProxySwitchChanged(disabled);
  });
  connect(TntButton1, &QPushButton::clicked, this, &TTntForm6::Save);
  BindEnterAndEscape(this, TntButton1);
  connect(TntButton2, &QPushButton::clicked, this, [this] {
    // The flag is read, then cleared before close, so closeEvent does not terminate; Terminate is
    // then called once here if the mode was on.
    const bool setupMode = session_.proxySetupMode;
    session_.proxySetupMode = false;
    close();
    if (setupMode) Terminate();
  });
  connect(TntButton3, &QPushButton::clicked, this, &TTntForm6::TakeSystemProxy);
}

void TTntForm6::showEvent(QShowEvent* event) {
  // Loaded when it opens, not on every activation: switching windows must not lose what was
  // typed, nor ask a locked keyring again and again.
  if (!event->spontaneous()) {
    Load();
    CentreOn(this, parentWidget());
  }
  QWidget::showEvent(event);
}

void TTntForm6::Load() {
  const std::optional<app::ProxyFields> stored = app::StoredProxyFields();
  if (!stored) {
    platform::Inform(app::kProxyRegistryError);
    Terminate();
    return;
  }
  ShowFields(*stored);
  // Reports the stored switch state as well, the same way a click on the box does.
  app::ProxySwitchChanged(stored->disabled);
}

void TTntForm6::ShowFields(const app::ProxyFields& fields) {
  TntEdit1->setText(fields.host);
  TntEdit2->setText(fields.port);
  TntEdit3->setText(fields.user);
  TntEdit4->setText(fields.password);
  TntCheckBox1->setChecked(fields.disabled);
  EnableFields(!fields.disabled);
  // Kept so Fields passes it back unchanged; no widget shows it.
  passwordUnread_ = fields.passwordUnread;
}

app::ProxyFields TTntForm6::Fields() const {
  // The order must follow app::ProxyFields: host, port, user, password, disabled, passwordUnread.
  return {TntEdit1->text(), TntEdit2->text(), TntEdit3->text(), TntEdit4->text(),
          TntCheckBox1->isChecked(), passwordUnread_};
}

void TTntForm6::EnableFields(bool enabled) {
  for (QWidget* widget : fieldWidgets_) widget->setEnabled(enabled);
}

void TTntForm6::Save() {
  if (!app::SaveProxyFields(Fields())) {
    platform::Dialogs().Ask({app::kProxyRegistryError, "代替设置", platform::DialogIcon::Error});
    Terminate();
    return;
  }
  close();
  if (session_.proxySetupMode) Terminate();
}

void TTntForm6::TakeSystemProxy() {
  // Built from the current fields and the desktop's proxy text; an empty result leaves the window
  // as it is.
  if (const std::optional<app::ProxyFields> fields = app::TakeSystemProxy(Fields(), systemProxy_()))
    ShowFields(*fields);
}

void TTntForm6::Terminate() {
  // Guards against ending twice. This happens, for example, when Save closes in setup mode:
  // closeEvent terminates, then Save calls Terminate again.
  if (terminating_) return;
  terminating_ = true;
  terminate_();
}

void TTntForm6::closeEvent(QCloseEvent* event) {
  event->accept();
  if (session_.proxySetupMode) Terminate();
}

}  // namespace windows
