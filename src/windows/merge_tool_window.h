#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

#include "postproc/smart_merge.h"
#include "shell/session.h"

namespace windows {

// "Vemlor合并 - 简易版": joins the album's downloaded (page 1) or converted (page 2) files by
// group. Closing it hides it and cancels a running merge.
class TTntForm8 : public QWidget {
  Q_OBJECT
 public:
  // `openFolder` shows a folder on the desktop; `startStandalone` runs "Vemlor合并(独立版)".
  TTntForm8(app::Session& session, std::function<void(const QString&)> openFolder,
            std::function<void()> startStandalone, QWidget* parent);

  // The main window's "Vemlor合并(简易版)".
  void Open();

  QTabWidget* TntPageControl2;
  QTreeWidget* ListView1;     // "已下载的文件 (FLV/MP4)"
  QTreeWidget* TntListView1;  // "已转换的文件 (FLV/MP4)"
  QLineEdit* TntEdit1;        // the output folder
  QPushButton* TntButton2;    // "更改目录"
  QPushButton* TntButton3;    // "访问目录"
  QCheckBox* TntCheckBox1;    // "忽略已合并视频"
  QPushButton* TntBitBtn1;    // page 1 "开始智能合并"
  QPushButton* TntBitBtn2;    // page 2 "开始智能合并  "
  QPushButton* TntBitBtn3;    // "我想导入文件   "
  QPushButton* TntBitBtn15;   // "我想导入文件   "
  QPushButton* TntButton1;    // "取消"
  QProgressBar* ProgressBar1;
  QProgressBar* TntProgressBar1;
  QLabel* Label2;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Fill(QTreeWidget* list, const QList<postproc::ToolRow>& rows);
  void Start(postproc::ToolPage page);
  void Cancel();
  void OfferStandalone();
  void ChooseOutputFolder();

  app::Session& session_;
  std::function<void(const QString&)> openFolder_;
  std::function<void()> startStandalone_;
  QList<postproc::ToolRow> downloaded_;
  QList<postproc::ToolRow> converted_;
  postproc::SmartMerge merge_;
};

}  // namespace windows
