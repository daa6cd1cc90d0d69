#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tasks {

class TaskListModel;
class TaskTable;

inline constexpr char kListStateFile[] = "ylog.dxq";
inline constexpr char kDeleteListFile[] = "dellist.dxq";
inline constexpr char kNoIdFlagFile[] = "idf.dxq";
inline constexpr char kNoSourceFlagFile[] = "arf.dxq";

// Text lines as a string list holds them: a final line break adds no empty line.
QStringList SplitLines(const QString& text);

// Decodes a list file by its byte-order mark: UTF-16 either order, UTF-8, else 8-bit text in the
// system code page.
QString DecodeListText(const QByteArray& bytes);

// Writes the list state: per row in list order a single blank when unchecked, else the task's
// known total size, or "-1" while it is unknown. UTF-16 little-endian with its mark, CR LF line
// ends; the file is replaced at once, never left half written.
bool SaveListState(const TaskListModel& list, const TaskTable& table, const QString& albumFolder);

// The lines of the list state; nullopt when the file does not exist.
std::optional<QStringList> ReadListState(const QString& albumFolder);

// The delete list: the task ids it names (lines compared after trimming).
class DeleteList {
 public:
  static DeleteList Read(const QString& albumFolder);
  bool Contains(qint32 id) const;
  void Append(qint32 id);
  // Writes the list back whole (8-bit text, CR LF); false when it cannot be written.
  bool Save(const QString& albumFolder) const;

 private:
  QStringList lines_;
};

}  // namespace tasks
