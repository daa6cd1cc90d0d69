/*
 * Keeps the task rows in a flat vector for program logic and shows them to Qt views either as a
 * flat list or as a two-level tree of groups with their rows below. Regroup rebuilds the per-row
 * tables (group index and position in the group) and each group's row list. It must run after rows
 * or groups change, because RowOfIndex and IndexOfRow translate between view indexes and row
 * positions through those tables. Between BeginBuild and EndBuild the model reports no rows and
 * sends no per-row signals, so bulk edits appear as a single reset.
 */
#include "tasks/task_list_model.h"

namespace tasks {
namespace {

const char* const kHeaders[] = {"ID", "名称", "来源", "大小", "已完成", "百分比", "下载速度",
                                "预计剩余时间", "状态"};

// A child index of group g carries g + 1; top-level indexes carry 0.
constexpr quintptr kTopLevel = 0;

}  // namespace

TaskListModel::TaskListModel(QObject* parent) : QAbstractItemModel(parent) {}

// A caption of "5" gives task id 4. A caption that is not a number reads as 0 and gives -1.
qint32 TaskListModel::TaskIdOfRow(int row) const { return Row(row).caption.toInt() - 1; }

void TaskListModel::RowChanged(int row) {
  // During a build the views see zero rows and the reset at EndBuild covers every change, so no
  // per-row signal is sent.
  if (building_) return;
  // The signal spans every column of the row. In group view a row that is in no group gets invalid
  // indexes from IndexOfRow.
  emit dataChanged(IndexOfRow(row, 0), IndexOfRow(row, ColumnCount - 1));
}

void TaskListModel::SetCell(int row, TaskRow::Cell cell, const QString& text) {
  // at() throws std::out_of_range for a row position outside the list.
  QString& current = rows_.at(static_cast<size_t>(row)).cells[cell];
  // Unchanged text returns early, so views are not told to repaint for nothing.
  if (current == text) return;
  current = text;
  RowChanged(row);
}

void TaskListModel::SetChecked(int row, bool checked) {
  bool& current = rows_.at(static_cast<size_t>(row)).checked;
  if (current == checked) return;
  current = checked;
  RowChanged(row);
}

void TaskListModel::SetIconIndex(int row, int iconIndex) {
  int& current = rows_.at(static_cast<size_t>(row)).iconIndex;
  if (current == iconIndex) return;
  current = iconIndex;
  RowChanged(row);
}

void TaskListModel::SetRowGroup(int row, int groupId) {
  // Moving a row to another group changes the tree's shape, so a full reset with Regroup is needed
  // instead of dataChanged.
  rows_.at(static_cast<size_t>(row)).groupId = groupId;
  if (building_) return;
  beginResetModel();
  Regroup();
  endResetModel();
}

void TaskListModel::BeginBuild() {
  beginResetModel();
  // beginResetModel opens the reset here. The matching endResetModel comes only in EndBuild, so
  // the two calls must be paired.
  building_ = true;
}

void TaskListModel::AppendRow(TaskRow row) { rows_.push_back(std::move(row)); }

void TaskListModel::AddGroup(int groupId, const QString& header) {
  groups_.push_back({groupId, header, {}});
}

void TaskListModel::ClearGroups() { groups_.clear(); }

void TaskListModel::EndBuild() {
  building_ = false;
  // Regroup runs before endResetModel, so views that query right after the reset find fresh
  // tables.
  Regroup();
  endResetModel();
}

void TaskListModel::Clear() {
  beginResetModel();
  rows_.clear();
  groups_.clear();
  Regroup();
  endResetModel();
}

void TaskListModel::SetGroupView(bool on) {
  if (groupView_ == on) return;
  // A build in progress already holds an open reset, so no second begin and end pair is nested
  // inside it.
  if (!building_) beginResetModel();
  groupView_ = on;
  if (!building_) endResetModel();
}

QString TaskListModel::GroupHeader(int groupId) const {
  for (const Group& group : groups_)
    if (group.id == groupId) return group.header;
  return {};
}

QList<int> TaskListModel::GroupIds() const {
  QList<int> ids;
  for (const Group& group : groups_) ids << group.id;
  return ids;
}

void TaskListModel::SetStatusIcons(QList<QIcon> icons) {
  icons_ = std::move(icons);
  // Only column 0 shows an icon (see data), so only that column is announced.
  if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void TaskListModel::Regroup() {
  // Every row starts at -1. Rows with groupId 0, or with an id that no group has, keep -1 and stay
  // out of group view.
  positionInGroup_.assign(rows_.size(), -1);
  groupOfRow_.assign(rows_.size(), -1);
  for (Group& group : groups_) group.rows.clear();
  for (size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row].groupId == 0) continue;
    // The first group with a matching id takes the row. With row groupIds 3, 0, 3 and groups_
    // holding only id 3, group 3 gets rows {0, 2} and the positions are 0, -1, 1.
    for (size_t g = 0; g < groups_.size(); ++g) {
      if (groups_[g].id != rows_[row].groupId) continue;
      positionInGroup_[row] = static_cast<int>(groups_[g].rows.size());
      groupOfRow_[row] = static_cast<int>(g);
      groups_[g].rows.push_back(static_cast<int>(row));
      break;
    }
  }
}

int TaskListModel::RowOfIndex(const QModelIndex& index) const {
  if (!index.isValid()) return -1;
  if (!groupView_) return index.row();
  // In group view a top-level index is a group header, not a row.
  if (index.internalId() == kTopLevel) return -1;
  // internalId minus one is the group's index in groups_, and index.row() is the position inside
  // that group.
  return groups_.at(index.internalId() - 1).rows.at(static_cast<size_t>(index.row()));
}

QModelIndex TaskListModel::IndexOfRow(int row, int column) const {
  if (!groupView_) return createIndex(row, column, kTopLevel);
  const int group = groupOfRow_.at(static_cast<size_t>(row));
  // A row that is in no group has no place in the tree.
  if (group < 0) return {};
  return createIndex(positionInGroup_[static_cast<size_t>(row)], column,
                     static_cast<quintptr>(group) + 1);
}

QModelIndex TaskListModel::index(int row, int column, const QModelIndex& parent) const {
  if (!hasIndex(row, column, parent)) return {};
  if (!parent.isValid()) return createIndex(row, column, kTopLevel);
  // A child records its parent group's row plus one, which keeps 0 free to mean top level.
  return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex TaskListModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == kTopLevel) return {};
  // The parent group index is rebuilt from the stored id, always at column 0.
  return createIndex(static_cast<int>(child.internalId() - 1), 0, kTopLevel);
}

int TaskListModel::rowCount(const QModelIndex& parent) const {
  if (building_) return 0;
  if (!parent.isValid()) return groupView_ ? static_cast<int>(groups_.size()) : RowCount();
  // Only group headers (top level, column 0, group view) have children; rows never do.
  if (!groupView_ || parent.internalId() != kTopLevel || parent.column() != 0) return 0;
  return static_cast<int>(groups_.at(static_cast<size_t>(parent.row())).rows.size());
}

int TaskListModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
  const int row = RowOfIndex(index);
  if (row < 0) {
    // A negative row here means either a group header (a valid index) or an invalid index. Only
    // the header's first column shows text.
    if (!index.isValid() || index.column() != 0 || role != Qt::DisplayRole) return {};
    return groups_.at(static_cast<size_t>(index.row())).header;
  }
  const TaskRow& r = Row(row);
  switch (role) {
    case Qt::DisplayRole:
      // Column 0 shows the caption and column c shows cells[c - 1], because Cell lists the eight
      // cells in the same order as columns 1 to 8.
      return index.column() == ColId ? r.caption : r.cells[index.column() - 1];
    case Qt::CheckStateRole:
      if (index.column() == ColId) return r.checked ? Qt::Checked : Qt::Unchecked;
      return {};
    case IconIndexRole:
      return r.iconIndex;
    case Qt::DecorationRole:
      // An icon index outside icons_, including any index before SetStatusIcons runs, shows no
      // decoration.
      if (index.column() == ColId && r.iconIndex >= 0 && r.iconIndex < icons_.size())
        return icons_[r.iconIndex];
      return {};
    default:
      return {};
  }
}

bool TaskListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const int row = RowOfIndex(index);
  if (row < 0 || role != Qt::CheckStateRole || index.column() != ColId) return false;
  // Any state other than Qt::Checked, partial included, unchecks the row.
  SetChecked(row, value.toInt() == Qt::Checked);
  return true;
}

Qt::ItemFlags TaskListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Group headers are enabled but cannot be selected or checked.
  if (RowOfIndex(index) < 0) return Qt::ItemIsEnabled;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (index.column() == ColId) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant TaskListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= ColumnCount)
    return {};
  return QString::fromUtf8(kHeaders[section]);
}

}  // namespace tasks
