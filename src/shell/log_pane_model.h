#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QTime>
#include <vector>

namespace app {

// Entries of the log pane: the time of day and the message; the icon index (0 green, 1 red,
// 2 blue, 3 yellow) chooses the colours.
class LogPaneModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Entry {
    QString time;
    QString message;
    int iconIndex = 0;
  };
  static constexpr int IconIndexRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;

  void Add(const QString& message, int iconIndex = 0);
  const std::vector<Entry>& Entries() const { return entries_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<Entry> entries_;
};

}  // namespace app
