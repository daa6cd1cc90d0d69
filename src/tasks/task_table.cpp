/*
 * Stores task records and numbers each appended record by its position in the table.
 */
#include "tasks/task_table.h"

namespace tasks {

Rmusic& TaskTable::Append(std::unique_ptr<Rmusic> record) {
  record->Id = Count();
  records_.push_back(std::move(record));
  return *records_.back();
}

}  // namespace tasks
