#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <array>
#include <vector>

namespace tasks {

// One row of the task list: caption (task Id + 1), the eight cells, check mark, icon and group.
struct TaskRow {
  enum Cell { Name, Source, Size, DoneCell, Percent, Speed, Remaining, StatusCell, CellCount };
  QString caption;
  std::array<QString, CellCount> cells;
  bool checked = false;
  int iconIndex = 0;
  int groupId = 0;  // 0: no group (hidden in group view)
};

// The task list. Logic reads and writes rows by their position; views see either the rows in
// order or, in group view, the groups (in order of creation) with their rows below them.
class TaskListModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum Column { ColId, ColName, ColSource, ColSize, ColDone, ColPercent, ColSpeed, ColRemaining,
                ColStatus, ColumnCount };
  static constexpr int IconIndexRole = Qt::UserRole + 1;

  explicit TaskListModel(QObject* parent = nullptr);

  // Rows, for logic.
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const TaskRow& Row(int row) const { return rows_.at(static_cast<size_t>(row)); }
  // The task a row stands for: its caption as a number, minus one.
  qint32 TaskIdOfRow(int row) const;
  void SetCell(int row, TaskRow::Cell cell, const QString& text);
  void SetChecked(int row, bool checked);
  void SetIconIndex(int row, int iconIndex);
  void SetRowGroup(int row, int groupId);

  // Building: between BeginBuild and EndBuild, changes are collected and shown at the end.
  void BeginBuild();
  void AppendRow(TaskRow row);
  void AddGroup(int groupId, const QString& header);
  void ClearGroups();
  void EndBuild();
  void Clear();

  bool GroupView() const { return groupView_; }
  void SetGroupView(bool on);
  QString GroupHeader(int groupId) const;
  QList<int> GroupIds() const;

  void SetStatusIcons(QList<QIcon> icons);

  // QAbstractItemModel
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Row position behind a view index; -1 for a group header.
  int RowOfIndex(const QModelIndex& index) const;
  QModelIndex IndexOfRow(int row, int column = 0) const;

 private:
  struct Group {
    int id;
    QString header;
    std::vector<int> rows;
  };
  void Regroup();
  void RowChanged(int row);

  std::vector<TaskRow> rows_;
  std::vector<Group> groups_;
  std::vector<int> positionInGroup_;  // per row; -1 when the row is in no shown group
  std::vector<int> groupOfRow_;       // per row: index into groups_, -1 for none
  QList<QIcon> icons_;
  bool groupView_ = false;
  bool building_ = false;
};

}  // namespace tasks
