#include "shell/log_pane_model.h"

#include <QColor>
#include <QLocale>
#include <algorithm>

namespace app {

void LogPaneModel::Add(const QString& message, int iconIndex) {
  const int row = static_cast<int>(entries_.size());
  beginInsertRows({}, row, row);
  entries_.push_back(
      {QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat), message, iconIndex});
  endInsertRows();
}

int LogPaneModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int LogPaneModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant LogPaneModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Entry& entry = entries_.at(static_cast<size_t>(index.row()));
  if (role == Qt::DisplayRole) return index.column() == 0 ? entry.time : entry.message;
  if (role == IconIndexRole) return entry.iconIndex;
  // Green, red, blue and yellow rows.
  static const char* const kBackgrounds[] = {"#B3D580", "#FFBBBB", "#E7F4FE", "#FFFFB0"};
  static const char* const kTexts[] = {"#1B5E20", "#B71C1C", "#0D47A1", "#000000"};
  const int scheme = std::clamp(entry.iconIndex, 0, 3);
  if (role == Qt::BackgroundRole) return QColor(kBackgrounds[scheme]);
  if (role == Qt::ForegroundRole) return QColor(kTexts[scheme]);
  return {};
}

QVariant LogPaneModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == 0 ? QString("时间") : QString("消息");
}

}  // namespace app
